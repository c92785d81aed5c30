// ChangXiaoTaxDb as the declaration client calls it: the export library
// loaded by path, Tabini.dll found by its bare name (the test's Tabini: on
// Linux on LD_LIBRARY_PATH, on Windows beside the test program), the date
// dialog driven by a user at the screen.
#include <functional>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TaxDbConversion.h"
#include "dialog_user.h"
#include "export_library.h"
#include "scratch_dir.h"
#include "test_env.h"

#include <afxres.h>
#include <afxstat_.h>
#include <afxtime.h>
#include <corvane/timesource.h>

#if defined(_WIN32)
#include <mbctype.h>  // last: it defines macros that the C++ library's names use
#endif

namespace {

namespace fs = std::filesystem;
using corvane::test::DialogUser;
using corvane::test::ExportLibrary;
using corvane::test::kPathSeparator;
using corvane::test::PickerDate;
using corvane::test::ScratchDir;
using corvane::test::SetEnv;
using corvane::test::UnsetEnv;
using corvane::test::UserWindow;

using DbExport = int(WINAPI*)(LPCSTR, LPCSTR, LPCSTR, LPCSTR);

const char kHeader[] = "Corvane_XiaoXiang\r\n";
constexpr int kIdcKprqEnd = 1114;  // the end date's picker

class TaxDbTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir_.path() / "decl");
        ScratchDir::Write(db_, std::string("tax-card database \x01\x02\xFF", 21));
        SetEnv("CORVANE_TEST_TABINI_TEXT", text_);
        SetEnv("CORVANE_TEST_TABINI_LOG", log_);
        UnsetEnv("CORVANE_TEST_TABINI_RESULT");
    }
    void TearDown() override {
        for (const char* name :
             {"CORVANE_TEST_TABINI_TEXT", "CORVANE_TEST_TABINI_LOG", "CORVANE_TEST_TABINI_RESULT"})
            UnsetEnv(name);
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
    int CallConfirming(const char* start, const char* end, bool* shown, PickerDate newEnd = {}) {
        DialogUser user;
        user.OnDialog([&](UserWindow& w) {
            if (newEnd.year != 0) w.SetDate(kIdcKprqEnd, newEnd);
            w.Click(IDOK);
        });
        int result = Call(out_, db_, start, end);
        *shown = user.StepsRun() > 0;
        return result;
    }

    // A file in the declaration's directory, as the export names it.
    std::string Scratch(const char* name) const { return dir_.File("decl") + kPathSeparator + name; }
    bool Exists(const std::string& path) const { return fs::exists(path); }

    ScratchDir dir_{"taxdb"};
    std::string db_ = dir_.File("tax.db");
    std::string text_ = dir_.File("comma.txt");
    std::string log_ = dir_.File("tabini.log");
    std::string out_ = Scratch("out.txt");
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
    EXPECT_EQ(CallConfirming("20060101", "20060131", &shown, {2006, 2, 28}), 1);
    EXPECT_EQ(ScratchDir::Read(out_), std::string(kHeader) +
                                          "20060201\r\n"
                                          "A\t00000001\t20060115\t1\t1\t1\tx\t0\t\t\r\n"
                                          "B\t00000002\t20060220\t1\t1\t1\tx\t0\t\t\r\n");
}

// The conversion inside this program, with this program's module (and its
// copy of the dialog's template) current: the clock is a seam of the class
// library, and on Windows each module has a class library of its own, so
// the library's clock cannot be set from here.
TEST_F(TaxDbTest, NullTextsLetTheDialogProposeAMonth) {
    static __time64_t now = CTime(2006, 2, 5, 12, 0, 0).GetTime();
    AfxSetTimeSource([] { return now; });
    CommaText("A,1,2005-12-31,x,1,1,1,0\nB,2,2006-01-31,x,1,1,1,0\n");
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DialogUser user;
    user.OnDialog([](UserWindow& w) { w.Click(IDOK); });
    EXPECT_TRUE(ConvertTaxDbFile(out_.c_str(), db_.c_str(), nullptr, nullptr));
    EXPECT_EQ(user.StepsRun(), 1);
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
         [this](std::string& out, std::string&) { out = dir_.File("none") + kPathSeparator + "out.txt"; },
         false, false, false},
        {"path without separator", [](std::string& out, std::string&) { out = "out.txt"; }, false, false,
         false},
        {"RdFile answers non-zero",
         [](std::string&, std::string&) { SetEnv("CORVANE_TEST_TABINI_RESULT", "3"); }, false, true, true},
        {"comma text missing", [](std::string&, std::string&) { UnsetEnv("CORVANE_TEST_TABINI_TEXT"); }, true,
         true, false},
        {"declaration cannot be created",
         [this](std::string& out, std::string&) {
             out = Scratch("taken");
             fs::create_directory(out);
         },
         true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommaText("A,1,2006-01-10,x,1,1,1,0\n");
        UnsetEnv("CORVANE_TEST_TABINI_RESULT");
        SetEnv("CORVANE_TEST_TABINI_TEXT", text_);
        fs::remove(Scratch("cv.db"));
        fs::remove(Scratch("cv.txt"));
        std::string out = out_, db = db_;
        c.arrange(out, db);

        DialogUser user;
        user.OnDialog([](UserWindow& w) { w.Click(IDOK); });
        EXPECT_EQ(Call(out, db, "20060101", "20060131"), 0);
        EXPECT_EQ(user.StepsRun() > 0, c.shown);
        EXPECT_EQ(Exists(Scratch("cv.db")), c.dbLeft);
        EXPECT_EQ(Exists(Scratch("cv.txt")), c.txtLeft);
        EXPECT_FALSE(Exists(out_));
    }
}

TEST(TaxDbWorkDirectory, IsThePathUpToItsLastSeparatorInTheAnsiCodePage) {
#if defined(_WIN32)
    _setmbcp(936);  // the Chinese code page of the tax-card software's systems
#endif
    const std::string sep = kPathSeparator;
    struct Case {
        std::string out;
        std::string dir;
    } cases[] = {
        {sep + "decl" + sep + "out.txt", sep + "decl"},
        {sep + "out.txt", ""},   // the root: scratch files "/cv.db" and "/cv.txt"
        {"out.txt", "out.txt"},  // no separator: the path as a whole
        {"a" + sep + "\xD6\xD0\xCE\xC4" + sep + "out.txt", "a" + sep + "\xD6\xD0\xCE\xC4"},  // a GBK name
        {"a" + sep + "dir\x81" + sep + "out", "a"},  // 0x81 and the separator are one double-byte character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(std::string(WorkDirectoryOf(c.out.c_str())), c.dir);
    }
}

}  // namespace
