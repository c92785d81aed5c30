// What the exports say in the trace: what they made of each list (lines
// read, records written, lines skipped with the first line numbers of each
// reason), and why a declaration could not be written, in the system's words.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ListConversion.h"
#include "TaxDbConversion.h"
#include "export_library.h"
#include "scratch_dir.h"
#include "tiny_disk.h"

namespace {

using corvane::test::ExportLibrary;
using corvane::test::ScratchDir;
using corvane::test::TinyDisk;

const char kRow[] = "1  3200051140  00012301  060105  320102134567890  x  100.00  17.00  y\r\n";
const char kMarkedRow[] = "#1  3200051140  00012301  060105  320102134567890  x  100.00  17.00  y\r\n";
const char kShortRow[] =
    "1  3200051140  00012301  060105  320102134567890  100.00  17.00  y\r\n";  // 8 tokens

class ExportTraceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(library_.module(), nullptr);
        ::setenv("CORVANE_TRACE", Trace().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("CORVANE_TRACE"); }
    std::string Trace() const { return dir_.File("trace.log"); }
    std::string TraceText() const {
        return std::filesystem::exists(Trace()) ? ScratchDir::Read(Trace()) : "";
    }
    void ExpectTraced(const std::string& text) const {
        EXPECT_NE(TraceText().find(text), std::string::npos) << "wanted: " << text << "\ntrace:\n"
                                                             << TraceText();
    }

    ExportLibrary library_;
    ScratchDir dir_{"export-trace"};
};

// Each reason a list line gives no record, counted with its first lines.
TEST_F(ExportTraceTest, ListExportsCountWhatTheySkippedAndWhy) {
    const std::string list = dir_.File("list.txt");
    ScratchDir::Write(list, std::string("Invoice list\r\n") +  // 2 tokens
                                "\r\n" + kRow + kShortRow + kMarkedRow + "Total  100.00  17.00\r\n" + kRow +
                                "\r\n" + kShortRow);
    EXPECT_EQ(library_.ChangXiaoTaxFile(dir_.File("sales.txt"), list), 1);
    ExpectTraced(
        "\"" + list +
        "\": 9 lines read, 3 records written, 6 lines skipped: 2 of 9 tokens: 1 (line 1); blank: 2 (lines 2, "
        "8); 8 of 9 tokens: 2 (lines 4, 9); 3 of 9 tokens: 1 (line 6)\n");
    EXPECT_EQ(library_.ChangJinTaxFile(dir_.File("purchases.txt"), list), 1);
    ExpectTraced(
        "\"" + list +
        "\": 9 lines read, 2 records written, 7 lines skipped: 2 of 9 tokens: 1 (line 1); blank: 2 (lines 2, "
        "8); 8 of 9 tokens: 2 (lines 4, 9); marked #: 1 (line 5); 3 of 9 tokens: 1 (line 6)\n");
}

// A list of many pieces, built on several threads: the line numbers are the
// list's own, and a group shows its first three lines.
TEST_F(ExportTraceTest, LineNumbersCountAcrossPieces) {
    const std::string list = dir_.File("large.txt");
    std::string text;
    constexpr int kLines = 40000;  // about 2.8 MB: a dozen pieces
    for (int line = 1; line <= kLines; ++line)
        text += line == 3 || line == 17001 || line == 30002 || line == kLines ? kShortRow : kRow;
    ScratchDir::Write(list, text);
    EXPECT_EQ(library_.ChangXiaoTaxFile(dir_.File("sales.txt"), list), 1);
    ExpectTraced(
        "\": 40000 lines read, 39996 records written, 4 lines skipped: 8 of 9 tokens: 4 (lines 3, 17001, "
        "30002, ...)\n");
}

// The comma text of a tax-card database: lines short of fields, a field too
// long, a date too long once completed, and lines outside the range.
TEST_F(ExportTraceTest, CommaTextCountsWhatItSkippedAndWhy) {
    const std::string text = dir_.File("cv.txt");
    ScratchDir::Write(text,
                      "A1,00012301,2006-01-05,x,100.00,17.00,0.17,0\n"      // in the range
                      "A2,00012302,2005-12-31,x,100.00,17.00,0.17,0\n"      // before it
                      "A3,00012303,2006-01-06,x,100.00,17.00\n"             // six texts
                      "A4,000123040000000000000000,2006-01-05,x,1,1,1,0\n"  // text 2 longer than 23 bytes
                      "A5,00012305,1-2147483647-2147483647,x,1,1,1,0\n"     // date too long completed
                      "A6,00012306,2006-01-07,x,100.00,17.00,0.17,zero\n"   // no integer
                      "A7,00012307,2006-02-01,x,100.00,17.00,0.17,0");      // after it, no LF
    CTaxDbConversion conversion("20060101", "20060131");
    EXPECT_TRUE(ConvertListFile(dir_.File("out.txt").c_str(), text.c_str(), conversion));
    ExpectTraced(
        "\": 7 lines read, 1 record written, 6 lines skipped: dated outside the range: 2 (lines 2, 7); 6 of "
        "8 fields: 1 (line 3); field 2 too long: 1 (line 4); date too long: 1 (line 5); 7 of 8 fields: 1 "
        "(line 6)\n");
}

// A declaration that cannot be written says why, in the system's words.
TEST_F(ExportTraceTest, WriteFailuresSayWhy) {
    const std::string list = dir_.File("list.txt");
    ScratchDir::Write(list, kRow);
    std::filesystem::create_directory(dir_.File("taken.txt"));
    struct Case {
        const char* what;
        std::string out;
        std::string reason;
    };
    const Case cases[] = {
        {"missing directory", dir_.File("missing/out.txt"),
         "cannot create a file in \"" + dir_.File("missing/") + "\": No such file or directory"},
        {"a directory under the name", dir_.File("taken.txt"),
         "cannot replace \"" + dir_.File("taken.txt") + "\": Is a directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(library_.ChangXiaoTaxFile(c.out, list), 0) << c.what;
        ExpectTraced("cannot write the declaration \"" + c.out + "\": " + c.reason + "\n");
    }
}

TEST_F(ExportTraceTest, ADirectoryWithoutWritePermissionSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    const std::string list = dir_.File("list.txt");
    ScratchDir::Write(list, kRow);
    const std::filesystem::path locked = dir_.path() / "locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(library_.ChangXiaoTaxFile((locked / "out.txt").string(), list), 0);
    ExpectTraced("\": Permission denied\n");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(ExportTraceTest, AFullDiskSaysSo) {
    TinyDisk disk(8 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string list = dir_.File("list.txt");
    std::string text;
    for (int i = 0; i < 1000; ++i) text += kRow;
    ScratchDir::Write(list, text);
    const std::string out = disk.File("out.txt");
    EXPECT_EQ(library_.ChangXiaoTaxFile(out, list), 0);
    ExpectTraced("cannot write the declaration \"" + out + "\": ");
    ExpectTraced("(No space left on device)\n");
}

}  // namespace
