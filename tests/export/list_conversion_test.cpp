// The two list exports, reached by name in Corvane.so as the declaration
// client reaches them.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <afxwin.h>
#include <gtest/gtest.h>

#include "export_library.h"
#include "scratch_dir.h"
#include "test_env.h"

namespace {

using corvane::test::ExportLibrary;
using corvane::test::ScratchDir;

// One list line in the fixed-width layout: the nine columns padded to their widths.
std::string Row(const std::string& marker, const std::string& date, const std::string& amount = "100.00",
                const std::string& tax = "17.00", const std::string& number = "00012301") {
    // With the default values and a marker of up to five bytes each row is 113 bytes: 109 of
    // padded columns plus the four-byte last field, well within the buffer.
    char line[256];
    // Text columns are left-justified and amount and tax right-justified; a value wider than its
    // column pushes later ones right, but the blanks between tokens remain.
    std::snprintf(line, sizeof line, "%-5s  %-12s%-10s%-10s%-20s%-22s%14s%12s  %s", marker.c_str(),
                  "3200051140", number.c_str(), date.c_str(), "320102134567890",
                  "\xC4\xCF\xBE\xA9\xBB\xAA\xD0\xC7", amount.c_str(), tax.c_str(), "\xCD\xF5\xC0\xF6");
    return line;
}

// Splits at CR LF only; a trailing piece without CR LF fails the expectation and is dropped, and
// an empty input gives no lines.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        if (end == std::string::npos) break;
        lines.push_back(bytes.substr(start, end - start));
        // Moves past both bytes of the CR LF.
        start = end + 2;
    }
    return lines;
}

class ListConversionTest : public testing::Test {
protected:
    // Writes the list (lines joined with CR LF), runs the export, answers the declaration's lines.
    std::vector<std::string> Convert(bool bSales, const std::vector<std::string>& list) {
        std::string bytes;
        for (const std::string& line : list) bytes += line + "\r\n";
        ScratchDir::Write(dir_.File("list.txt"), bytes);
        int result = bSales ? library_.ChangXiaoTaxFile(Out(), dir_.File("list.txt"))
                            : library_.ChangJinTaxFile(Out(), dir_.File("list.txt"));
        EXPECT_EQ(result, 1);
        return Lines(ScratchDir::Read(Out()));
    }
    std::string Out() const { return dir_.File("declaration.txt"); }

    ExportLibrary library_;
    ScratchDir dir_{"convert"};
};

// The title, rule and total lines give no records; each row gives ten tab-separated fields, its
// six-digit date completed to eight, and a 1 flag for a row marked with #.
TEST_F(ListConversionTest, SalesRecordLayout) {
    auto lines = Convert(
        true, {
                  "                     \xCF\xFA\xCF\xEE\xB7\xA2\xC6\xB1\xC7\xE5\xB5\xA5",  // title
                  "======================================================================",
                  Row("1", "060105", "10000.00", "1700.00"), Row("#3", "20060112", "-800.00", "-136.00"),
                  "\xBA\xCF\xBC\xC6 2 10000.00 1700.00",  // total line
              });
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Corvane_XiaoXiang");
    EXPECT_EQ(lines[1], "20060101");
    EXPECT_EQ(lines[2], "3200051140\t00012301\t20060105\t10000.00\t0.17\t1700.00\t320102134567890\t0\t\t");
    EXPECT_EQ(lines[3], "3200051140\t00012301\t20060112\t-800.00\t0.17\t-136.00\t320102134567890\t1\t\t");
    for (std::size_t i = 2; i < lines.size(); ++i)
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), 9);
}

// The #2 row gives no purchase record at all, and a purchase record has eight fields, seven tabs.
TEST_F(ListConversionTest, PurchaseRecordLayout) {
    auto lines = Convert(false, {Row("1", "060105", "10000.00", "1700.00"), Row("#2", "060106")});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Corvane_JinXiang");
    EXPECT_EQ(lines[1], "20060101");
    EXPECT_EQ(lines[2],
              "3200051140\t00012301\t20060105\t10000.00\t1700.00\t\xC4\xCF\xBE\xA9\xBB\xAA\xD0\xC7\t\t");
    EXPECT_EQ(std::count(lines[2].begin(), lines[2].end(), '\t'), 7);
}

TEST_F(ListConversionTest, ListsWithoutRowsGiveHeaderAndPeriodOnly) {
    const std::vector<std::string> noRows = {"heading", "", "=====", "total 0"};
    EXPECT_EQ(Convert(true, noRows), (std::vector<std::string>{"Corvane_XiaoXiang", "00000001"}));
    EXPECT_EQ(Convert(false, noRows), (std::vector<std::string>{"Corvane_JinXiang", "00000001"}));
    const std::vector<std::string> allMarked = {Row("#1", "060105"), Row("#", "060301")};
    EXPECT_EQ(Convert(false, allMarked), (std::vector<std::string>{"Corvane_JinXiang", "00000001"}));
}

// The dates complete to 20060120, 20060305, 20060210 and 20060101; the greatest, 20060305, gives
// the period 20060301. Only a leading # sets the flag, so "x#" gives 0.
TEST_F(ListConversionTest, SalesFlagsAndPeriodOfTheLatestDate) {
    auto lines = Convert(
        true, {Row("1", "20060120"), Row("#", "060305"), Row("#12", "20060210"), Row("x#", "060101")});
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "20060301");  // the greatest date, a "#" row's included, not the last row's
    const char* flags[] = {"0", "1", "1", "0"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[2 + i].substr(lines[2 + i].size() - 3), std::string(flags[i]) + "\t\t");

    // A date text beginning with a letter sorts above every digit.
    EXPECT_EQ(Convert(true, {Row("1", "20060120"), Row("2", "Q4")})[1], "Q401");
}

TEST_F(ListConversionTest, PurchasePagesOfNineRecords) {
    auto rows = [](int n) {
        std::vector<std::string> list;
        // Row i carries the date "0601" followed by 10 + i, so rows 1 to 9 are dated 060111 to
        // 060119.
        for (int i = 1; i <= n; ++i) list.push_back(Row(std::to_string(i), "0601" + std::to_string(10 + i)));
        return list;
    };
    auto nine = Convert(false, rows(9));
    // Nine rows give 13 lines: header, period, nine records, then a page marker and the page's
    // period, 20060101.
    ASSERT_EQ(nine.size(), 13u);
    EXPECT_EQ(nine[11], "NEW_PAGE:");
    EXPECT_EQ(nine[12], "20060101");

    EXPECT_EQ(Convert(false, rows(10)).size(), 14u);
    auto seventeen = Convert(false, rows(17));
    EXPECT_EQ(std::count(seventeen.begin(), seventeen.end(), "NEW_PAGE:"), 1);
    auto eighteen = Convert(false, rows(18));
    // Eighteen rows give two page markers, the second after the last record, so a marker follows
    // every ninth record even at the end.
    ASSERT_EQ(eighteen.size(), 2u + 18u + 4u);
    EXPECT_EQ(std::count(eighteen.begin(), eighteen.end(), "NEW_PAGE:"), 2);
    EXPECT_EQ(eighteen[eighteen.size() - 2], "NEW_PAGE:");
}

// The marked rows carry the greatest date text, yet neither the period nor the count of nine per
// page includes them.
TEST_F(ListConversionTest, PurchaseMarkedRowsNeitherCountNorDate) {
    std::vector<std::string> list;
    for (int i = 1; i <= 9; ++i) {
        list.push_back(Row(std::to_string(i), "0601" + std::to_string(10 + i)));
        list.push_back(Row("#" + std::to_string(i), "991231"));  // latest date of the list, but marked
    }
    list.push_back(Row("10", "20060305"));
    auto lines = Convert(false, list);
    // Ten unmarked rows plus header and period, plus one marker and its period line: 14.
    ASSERT_EQ(lines.size(), 2u + 10u + 2u);
    EXPECT_EQ(lines[1], "20060301");    // the whole file's latest date
    EXPECT_EQ(lines[11], "NEW_PAGE:");  // right after the ninth unmarked row
    EXPECT_EQ(lines[12], "20060101");   // the latest date of the first nine
    EXPECT_EQ(lines[13].substr(0, 28), "3200051140\t00012301\t20060305");

    // Plain text comparison would rank "20060120" above "060305"; the period 20060301 shows that
    // dates are compared after completion to eight digits.
    EXPECT_EQ(Convert(false, {Row("1", "20060120"), Row("2", "060305")})[1], "20060301");
}

// Six runs, CR LF or LF input with nReserved 0, 1 and -1, must all write exactly the first run's
// bytes.
TEST_F(ListConversionTest, SameOutputForCrLfOrLfAndAnyReservedValue) {
    const std::string list = Row("1", "060105") + "\r\n" + Row("#2", "991231") + "\r\n";
    std::string lf = list;
    lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
    ScratchDir::Write(dir_.File("crlf.txt"), list);
    // The LF copy also drops its final line end.
    ScratchDir::Write(dir_.File("lf.txt"), lf.substr(0, lf.size() - 1));  // and no line end at the very end
    std::string first;
    for (const char* in : {"crlf.txt", "lf.txt"}) {
        for (int nReserved : {0, 1, -1}) {
            ASSERT_EQ(library_.ChangXiaoTaxFile(Out(), dir_.File(in), nReserved), 1);
            std::string out = ScratchDir::Read(Out());
            if (first.empty()) first = out;
            EXPECT_EQ(out, first) << in << " " << nReserved;
        }
    }
}

// The 20-byte first token is cut after 15 bytes, so "PQRST" becomes token 2, every later column
// moves one place and x8 falls off as a tenth token; the amount slot then holds t5, not 100, and
// the rate is 0.00. The heading's amount is text too, likewise giving 0.00.
TEST_F(ListConversionTest, ColumnsShiftWhenATokenOverflows) {
    auto lines =
        Convert(true, {"ABCDEFGHIJKLMNOPQRST c2 060105 t4 t5 100 17 x8",
                       "\xD0\xF2\xBA\xC5 \xB7\xA2\xC6\xB1\xB4\xFA\xC2\xEB \xB7\xA2\xC6\xB1\xBA\xC5\xC2\xEB "
                       "\xC8\xD5\xC6\xDA \xCB\xB0\xBA\xC5 \xC3\xFB\xB3\xC6 \xBD\xF0\xB6\xEE \xCB\xB0\xB6\xEE "
                       "\xBF\xAA\xC6\xB1\xC8\xCB"});  // a heading of nine words is a row too
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "PQRST\tc2\t20060105\t100\t0.17\t17\tt4\t0\t\t");
    EXPECT_EQ(lines[3],
              "\xB7\xA2\xC6\xB1\xB4\xFA\xC2\xEB\t\xB7\xA2\xC6\xB1\xBA\xC5\xC2\xEB\t\xC8\xD5\xC6\xDA\t"
              "\xBD\xF0\xB6\xEE\t0.00\t\xCB\xB0\xB6\xEE\t\xCB\xB0\xBA\xC5\t0\t\t");
}

// The list is read in pieces of 256 KiB; a line that a piece cuts anywhere
// (before a token, inside one, between its CR and LF) is read whole once.
TEST_F(ListConversionTest, LinesCutByTheReadersPieces) {
    // Matches the reader's piece size named above, so the filler below puts a piece boundary
    // exactly where intended.
    const std::size_t kPiece = 256 * 1024;
    auto row = [](int i) {
        char number[16];
        std::snprintf(number, sizeof number, "%08d", i);
        return Row("1", "060105", "100.00", "17.00", number);
    };
    // 113 bytes, as every row differs only in its number.
    const std::size_t nRow = row(0).size();
    for (std::size_t nCut : {std::size_t{0}, std::size_t{2}, std::size_t{30}, nRow - 1, nRow, nRow + 1}) {
        // A blank filler line puts the piece boundary nCut bytes into row 10.
        const std::size_t nFiller = kPiece - nCut - 2 - 10 * (nRow + 2);
        // The filler is a blank line, so it gives no record.
        std::vector<std::string> list = {std::string(nFiller, ' ')};
        for (int i = 0; i < 20; ++i) list.push_back(row(i));
        auto lines = Convert(true, list);
        // Header and period plus the 20 rows: no row was lost or duplicated at the cut.
        ASSERT_EQ(lines.size(), 22u) << "cut at " << nCut;
        for (int i = 0; i < 20; ++i) {
            char record[128];
            std::snprintf(record, sizeof record,
                          "3200051140\t%08d\t20060105\t100.00\t0.17\t17.00\t320102134567890\t0\t\t", i);
            EXPECT_EQ(lines[2 + i], record) << "cut at " << nCut;
        }
    }
}

// The sample lists and the declarations they give, byte for byte.
TEST_F(ListConversionTest, SampleListsGiveTheirDeclarations) {
    const std::string samples = corvane::test::SourceDir() + "/samples/";
    const std::string fixtures = corvane::test::SourceDir() + "/tests/export/fixtures/";
    ASSERT_EQ(library_.ChangXiaoTaxFile(Out(), samples + "sales-list.txt"), 1);
    // The declaration is compared byte for byte with the fixture, line ends included.
    EXPECT_EQ(ScratchDir::Read(Out()), ScratchDir::Read(fixtures + "sales-declaration.txt"));
    ASSERT_EQ(library_.ChangJinTaxFile(Out(), samples + "purchase-list.txt"), 1);
    EXPECT_EQ(ScratchDir::Read(Out()), ScratchDir::Read(fixtures + "purchase-declaration.txt"));
}

}  // namespace
