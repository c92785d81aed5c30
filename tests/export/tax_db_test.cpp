// ChangXiaoTaxDb as the declaration client calls it: the export library
// loaded by path, Tabini.dll found by its bare name (the test's Tabini, on
// LD_LIBRARY_PATH), the date dialog driven on the offscreen platform.
#include <sys/wait.h>

#include <QTest>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TaxDbConversion.h"
#include "export_library.h"
#include "modal_driver.h"
#include "scratch_dir.h"
#include "test_env.h"

#include <afxstat_.h>
#include <afxtime.h>

namespace {

namespace fs = std::filesystem;
using corvane::test::BuildDir;
using corvane::test::ExportLibrary;
using corvane::test::ModalDriver;
using corvane::test::ScratchDir;
using corvane::test::TestApplication;

using DbExport = int(WINAPI*)(LPCSTR, LPCSTR, LPCSTR, LPCSTR);

const char kHeader[] = "Corvane_XiaoXiang\r\n";

class TaxDbTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir_.path() / "decl");
        ScratchDir::Write(db_, std::string("tax-card database \x01\x02\xFF", 21));
        setenv("CORVANE_TEST_TABINI_TEXT", text_.c_str(), 1);
        setenv("CORVANE_TEST_TABINI_LOG", log_.c_str(), 1);
        unsetenv("CORVANE_TEST_TABINI_RESULT");
    }

    // The comma text that Tabini will write.
    void CommaText(const std::string& bytes) const { ScratchDir::Write(text_, bytes); }

    int Call(const std::string& out, const std::string& db, const char* start, const char* end) {
        auto fn = reinterpret_cast<DbExport>(GetProcAddress(library_.module(), "ChangXiaoTaxDb"));
        EXPECT_NE(fn, nullptr);
        return fn != nullptr ? fn(out.c_str(), db.c_str(), start, end) : -1;
    }

    // Calls the export with the dialog confirmed as shown (or with the end
    // date moved first); answers the result and whether the dialog was shown.
    int CallConfirming(const char* start, const char* end, bool* shown, QDate newEnd = QDate()) {
        TestApplication app;
        ModalDriver driver;
        driver.OnDialog([&](QWidget* w) {
            if (newEnd.isValid()) ModalDriver::Picker(w, 1114)->setDate(newEnd);
            QTest::mouseClick(ModalDriver::Button(w, 1), Qt::LeftButton);
        });
        int result = Call(out_, db_, start, end);
        *shown = driver.StepsRun() > 0;
        return result;
    }

    std::string Scratch(const char* name) const { return dir_.File(std::string("decl/") + name); }
    bool Exists(const std::string& path) const { return fs::exists(path); }

    ScratchDir dir_{"taxdb"};
    std::string db_ = dir_.File("tax.db");
    std::string text_ = dir_.File("comma.txt");
    std::string log_ = dir_.File("tabini.log");
    std::string out_ = dir_.File("decl/out.txt");
    ExportLibrary library_;
};

TEST_F(TaxDbTest, WritesTheRecordsInTheConfirmedRangeAndRemovesTheScratchFiles) {
    CommaText(
        "1100061130,123,2006-01-01,3201000001,100.00,17.00,0.17,1\r\n"
        "1100061130,456789012,20060131,3201000002,-50.00,-8.50,0.17,-1\r\n"
        "1100061130,7,2005-12-31,x,1,1,1,0\r\n"
        "a heading, not an invoice\r\n"
        "1100061130,8,06-02-01,x,1,1,1,0\r\n"
        "1100061130,9,2006/01/09,y,1,1,1,5\r\n"
        "1100061130,10,2006-1-10,z,2.00,0.34,0.17,0\n");
    AFX_MODULE_STATE* before = AfxGetModuleState();
    bool shown = false;
    EXPECT_EQ(CallConfirming("20060101", "20060131", &shown), 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(AfxGetModuleState(), before);  // the caller's module is current again
    EXPECT_EQ(ScratchDir::Read(out_),
              std::string(kHeader) +
                  "20060101\r\n"
                  "1100061130\t00000123\t20060101\t100.00\t0.17\t17.00\t3201000001\t0\t\t\r\n"
                  "1100061130\t456789012\t20060131\t-50.00\t0.17\t-8.50\t3201000002\t1\t\t\r\n"
                  "1100061130\t00000010\t20060110\t2.00\t0.17\t0.34\tz\t0\t\t\r\n");
    // RdFile got the copy and the text path, both in the declaration's directory.
    EXPECT_EQ(ScratchDir::Read(log_), "db=" + Scratch("cv.db") + "\ntxt=" + Scratch("cv.txt") +
                                          "\ncopy=" + ScratchDir::Read(db_) + "\n");
    EXPECT_FALSE(Exists(Scratch("cv.db")));
    EXPECT_FALSE(Exists(Scratch("cv.txt")));
    EXPECT_EQ(ScratchDir::Read(db_), std::string("tax-card database \x01\x02\xFF", 21));
}

TEST_F(TaxDbTest, TheRangeIsTheOneConfirmedInTheDialog) {
    CommaText("A,1,2006-01-15,x,1,1,1,0\nB,2,2006-02-20,x,1,1,1,0\n");
    bool shown = false;
    EXPECT_EQ(CallConfirming("20060101", "20060131", &shown, QDate(2006, 2, 28)), 1);
    EXPECT_EQ(ScratchDir::Read(out_), std::string(kHeader) +
                                          "20060201\r\n"
                                          "A\t00000001\t20060115\t1\t1\t1\tx\t0\t\t\r\n"
                                          "B\t00000002\t20060220\t1\t1\t1\tx\t0\t\t\r\n");
}

TEST_F(TaxDbTest, NullTextsLetTheDialogProposeAMonth) {
    static __time64_t now = CTime(2006, 2, 5, 12, 0, 0).GetTime();
    AfxSetTimeSource([] { return now; });
    CommaText("A,1,2005-12-31,x,1,1,1,0\nB,2,2006-01-31,x,1,1,1,0\n");
    bool shown = false;
    EXPECT_EQ(CallConfirming(nullptr, nullptr, &shown), 1);
    AfxSetTimeSource(nullptr);
    EXPECT_EQ(ScratchDir::Read(out_),
              std::string(kHeader) + "20060101\r\nB\t00000002\t20060131\t1\t1\t1\tx\t0\t\t\r\n");
}

TEST_F(TaxDbTest, ThePeriodIsTheDateOfTheLastLineReadInRangeOrNot) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"A,1,2006-01-10,x,1,1,1,0\nB,2,2006-02-15,x,1,1,1,0\n",
         "20060201\r\nA\t00000001\t20060110\t1\t1\t1\tx\t0\t\t\r\n"},
        {"", "00000001\r\n"},  // no lines at all
        // Lines that are dropped unread leave the period alone: short of
        // fields, an integer that is not a number, a field over its capacity,
        // a completed date too long for its field.
        {"A,1,2006-01-10,x,1,1,1,0\n"
         "B,2,2006-03-01,x,1,1,1\n"
         "B,2,2006-03-01,x,1,1,1,one\n"
         "B,2,2006-03-01,x,1,1,123456789012345678901234,0\n"
         "B,2,5-123456789--2147483648,x,1,1,1,0\n",
         "20060101\r\nA\t00000001\t20060110\t1\t1\t1\tx\t0\t\t\r\n"},
        // An empty field moves the later ones up: the date is now "x", out
        // of the range, and still the period date.
        {"A,,2006-01-10,x,1,1,1,0,0\n", "x01\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CommaText(c.text);
        bool shown = false;
        EXPECT_EQ(CallConfirming("20060101", "20060131", &shown), 1);
        EXPECT_EQ(ScratchDir::Read(out_), std::string(kHeader) + c.expected);
    }
}

TEST_F(TaxDbTest, FailuresAnswerZeroAndLeaveTheScratchFilesOfTheirStep) {
    struct Case {
        const char* name;
        std::function<void(std::string& out, std::string& db)> arrange;
        bool shown;
        bool dbLeft;
        bool txtLeft;
    } cases[] = {
        {"database file missing", [](std::string&, std::string& db) { db += ".missing"; }, false, false,
         false},
        {"work directory missing",
         [this](std::string& out, std::string&) { out = dir_.File("none/out.txt"); }, false, false, false},
        {"path without separator", [](std::string& out, std::string&) { out = "out.txt"; }, false, false,
         false},
        {"RdFile answers non-zero",
         [](std::string&, std::string&) { setenv("CORVANE_TEST_TABINI_RESULT", "3", 1); }, false, true, true},
        {"comma text missing", [](std::string&, std::string&) { unsetenv("CORVANE_TEST_TABINI_TEXT"); }, true,
         true, false},
        {"declaration cannot be created",
         [this](std::string& out, std::string&) {
             out = dir_.File("decl/taken");
             fs::create_directory(out);
         },
         true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommaText("A,1,2006-01-10,x,1,1,1,0\n");
        unsetenv("CORVANE_TEST_TABINI_RESULT");
        setenv("CORVANE_TEST_TABINI_TEXT", text_.c_str(), 1);
        fs::remove(Scratch("cv.db"));
        fs::remove(Scratch("cv.txt"));
        std::string out = out_, db = db_;
        c.arrange(out, db);

        TestApplication app;
        ModalDriver driver;
        driver.OnDialog([](QWidget* w) { QTest::mouseClick(ModalDriver::Button(w, 1), Qt::LeftButton); });
        EXPECT_EQ(Call(out, db, "20060101", "20060131"), 0);
        EXPECT_EQ(driver.StepsRun() > 0, c.shown);
        EXPECT_EQ(Exists(Scratch("cv.db")), c.dbLeft);
        EXPECT_EQ(Exists(Scratch("cv.txt")), c.txtLeft);
        EXPECT_FALSE(Exists(out_));
    }
}

TEST(TaxDbWorkDirectory, IsThePathUpToItsLastSeparatorInTheAnsiCodePage) {
    struct Case {
        const char* out;
        const char* dir;
    } cases[] = {
        {"/decl/out.txt", "/decl"},
        {"/out.txt", ""},        // the root: scratch files "/cv.db" and "/cv.txt"
        {"out.txt", "out.txt"},  // no separator: the path as a whole
        {"a/\xD6\xD0\xCE\xC4/out.txt", "a/\xD6\xD0\xCE\xC4"},  // a GBK directory name
        {"a/dir\x81/out", "a"},  // 0x81 0x2F is one double-byte character, not a separator
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(std::string(WorkDirectoryOf(c.out)), c.dir);
    }
}

// corvane-declare in a process of its own, with the environment given.
int Declare(const std::string& environment, const std::string& arguments) {
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " '" +
                          BuildDir() + "/bin/corvane-declare' '" + BuildDir() +
                          "/export/Corvane.so' ChangXiaoTaxDb " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TaxDbTest, ThroughTheDeclarationClientWithoutADisplayTheCallersRangeStands) {
    CommaText("A,1,2006-01-31,x,1,1,1,0\nB,2,2006-02-01,x,1,1,1,-1\n");
    std::string tabini = "LD_LIBRARY_PATH=" + BuildDir() + "/tests/tabini";
    std::string args = "'" + out_ + "' '" + db_ + "' 20060201 20060228";
    EXPECT_EQ(Declare(tabini, args), 0);
    EXPECT_EQ(ScratchDir::Read(out_),
              std::string(kHeader) + "20060201\r\nB\t00000002\t20060201\t1\t1\t1\tx\t1\t\t\r\n");
    EXPECT_FALSE(Exists(Scratch("cv.db")));
    EXPECT_FALSE(Exists(Scratch("cv.txt")));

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
        EXPECT_EQ(Exists(Scratch("cv.db")), c.dbLeft);
        EXPECT_EQ(Exists(Scratch("cv.txt")), c.txtLeft);
        EXPECT_FALSE(Exists(out_));
    }
}

}  // namespace
