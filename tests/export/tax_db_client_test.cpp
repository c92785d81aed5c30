// ChangXiaoTaxDb through the declaration client in a process of its own,
// with the environment edited for it: no display (the date dialog cannot be
// created and the caller's range stands), and the stand-in Tabini found,
// missing or without RdFile on the library search path.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using corvane::test::BuildDir;
using corvane::test::ScratchDir;

const char kHeader[] = "Corvane_XiaoXiang\r\n";

class TaxDbClientTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir_.path() / "decl");
        ScratchDir::Write(db_, "tax-card database");
        setenv("CORVANE_TEST_TABINI_TEXT", text_.c_str(), 1);
        unsetenv("CORVANE_TEST_TABINI_LOG");
        unsetenv("CORVANE_TEST_TABINI_RESULT");
    }
    std::string Scratch(const char* name) const { return dir_.File(std::string("decl/") + name); }

    ScratchDir dir_{"taxdb-client"};
    std::string db_ = dir_.File("tax.db");
    std::string text_ = dir_.File("comma.txt");
    std::string out_ = dir_.File("decl/out.txt");
};

// corvane-declare in a process of its own, with the environment given.
int Declare(const std::string& environment, const std::string& arguments) {
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " '" +
                          BuildDir() + "/bin/corvane-declare' '" + BuildDir() +
                          "/export/Corvane.so' ChangXiaoTaxDb " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TaxDbClientTest, WithoutADisplayTheCallersRangeStands) {
    ScratchDir::Write(text_, "A,1,2006-01-31,x,1,1,1,0\nB,2,2006-02-01,x,1,1,1,-1\n");
    std::string tabini = "LD_LIBRARY_PATH=" + BuildDir() + "/tests/tabini";
    std::string args = "'" + out_ + "' '" + db_ + "' 20060201 20060228";
    EXPECT_EQ(Declare(tabini, args), 0);
    EXPECT_EQ(ScratchDir::Read(out_),
              std::string(kHeader) + "20060201\r\nB\t00000002\t20060201\t1\t1\t1\tx\t1\t\t\r\n");
    EXPECT_FALSE(fs::exists(Scratch("cv.db")));
    EXPECT_FALSE(fs::exists(Scratch("cv.txt")));

    fs::remove(out_);
    struct Case {
        const char* name;
        std::string environment;
        bool dbLeft;
        bool txtLeft;
    } failures[] = {
        {"Tabini.dll not found", "LD_LIBRARY_PATH=" + dir_.File("decl"), true, false},
        {"Tabini.dll without RdFile", "LD_LIBRARY_PATH=" + BuildDir() + "/tests/tabini-without-rdfile", true,
         false},
        {"RdFile answers 1", tabini + " CORVANE_TEST_TABINI_RESULT=1", true, true},
        {"database file missing", tabini, false, false},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        fs::remove(Scratch("cv.db"));
        fs::remove(Scratch("cv.txt"));
        std::string db = c.name == std::string("database file missing") ? db_ + ".missing" : db_;
        EXPECT_EQ(Declare(c.environment, "'" + out_ + "' '" + db + "' 20060201 20060228"), 1);
        EXPECT_EQ(fs::exists(Scratch("cv.db")), c.dbLeft);
        EXPECT_EQ(fs::exists(Scratch("cv.txt")), c.txtLeft);
        EXPECT_FALSE(fs::exists(out_));
    }
}

}  // namespace
