#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ListScan.h"
#include "ListScanWidth.h"

namespace {

std::vector<std::string> Tokens(const LIST_ROW& row) {
    std::vector<std::string> tokens;
    for (int i = 0; i < LIST_TOKEN_COUNT; ++i) {
        EXPECT_EQ(row.szToken[i][row.nLength[i]], '\0');
        tokens.emplace_back(row.szToken[i], row.nLength[i]);
    }
    return tokens;
}

// Scans the line both ways, as a line of its own and padded inside a larger
// buffer (the slack filled with bytes that would extend a token), and
// expects the same answer.
std::vector<std::string> Scan(const std::string& line, LIST_SCAN_WIDTH nWidth) {
    LIST_ROW row{};
    std::vector<std::string> tokens;
    if (ScanListLine(line.data(), line.size(), row)) tokens = Tokens(row);

    const std::string padded = line + std::string(LIST_LINE_SLACK, 'x');
    LIST_SPANS spans{};
    std::vector<std::string> padded_tokens;
    if (ScanPaddedListLineWith(nWidth, padded.data(), line.size(), spans)) {
        for (int i = 0; i < LIST_TOKEN_COUNT; ++i)
            padded_tokens.emplace_back(spans.pToken[i], spans.nLength[i]);
    }
    EXPECT_EQ(padded_tokens, tokens) << "padded scan of: " << line;
    return tokens;
}

const std::string k15(15, 'a');
const std::string k23(23, 'b');

// All lines in one buffer, ending in LF or CR LF, after a first line of 0 to
// 64 blanks (so that every line lies differently across the blocks), with a
// last line without LF that is not taken: the same rows in order.
template <class Cases>
void ScanAsOneText(const Cases& cases, LIST_SCAN_WIDTH nWidth) {
    struct Rows : IListLineSink {
        std::vector<std::vector<std::string>> rows;
        void OnListRow(const LIST_SPANS& spans) override {
            std::vector<std::string>& tokens = rows.emplace_back();
            for (int i = 0; i < LIST_TOKEN_COUNT; ++i) tokens.emplace_back(spans.pToken[i], spans.nLength[i]);
        }
    };
    std::vector<std::vector<std::string>> expected;
    for (const auto& c : cases) {
        if (!c.tokens.empty()) expected.push_back(c.tokens);
    }
    for (std::size_t nLead = 0; nLead <= 64; ++nLead) {
        std::string text = std::string(nLead, ' ') + "\n";
        for (std::size_t i = 0; i < std::size(cases); ++i)
            text += cases[i].line + (i % 2 == 0 ? "\n" : "\r\n");
        const std::size_t nComplete = text.size();
        text += "1 2 3 4 5 6 7 8 9";
        const std::string padded = text + std::string(LIST_LINE_SLACK, 'x');
        Rows sink;
        EXPECT_EQ(ScanPaddedListLinesWith(nWidth, padded.data(), text.size(), sink), nComplete) << nLead;
        EXPECT_EQ(sink.rows, expected) << nLead;
    }
}

TEST(ListScanTest, NineTokensMakeAnInvoiceRow) {
    struct Case {
        const char* what;
        std::string line;
        std::vector<std::string> tokens;  // empty: not an invoice row
    };
    const Case cases[] = {
        {"plain row",
         "1 3200051140 00012301 060105 3201 name 100.00 17.00 x",
         {"1", "3200051140", "00012301", "060105", "3201", "name", "100.00", "17.00", "x"}},
        {"every ASCII white-space byte separates",
         " \t1\v2\f3\r4  5\t\t6 7 8 9 \t",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"text after the ninth token is ignored",
         "1 2 3 4 5 6 7 8 9 10 11",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"eight tokens", "1 2 3 4 5 6 7 8", {}},
        {"blank line", "   \t ", {}},
        {"empty line", "", {}},
        {"a 20-byte first token moves every later token up",
         "ABCDEFGHIJKLMNOPQRST c2 c3 d4 t5 t6 a7 x8",
         {"ABCDEFGHIJKLMNO", "PQRST", "c2", "c3", "d4", "t5", "t6", "a7", "x8"}},
        {"tokens exactly at their capacity",
         k15 + " " + k23 + " " + k23 + " " + k15 + " 5 6 7 8 9",
         {k15, k23, k23, k15, "5", "6", "7", "8", "9"}},
        {"token 1 one byte past its capacity",
         k15 + "Z 2 3 4 5 6 7 8",
         {k15, "Z", "2", "3", "4", "5", "6", "7", "8"}},
        {"token 2 one byte past its capacity",
         "1 " + k23 + "Z 3 4 5 6 7 8",
         {"1", k23, "Z", "3", "4", "5", "6", "7", "8"}},
        {"token 4 one byte past its capacity",
         "1 2 3 " + k15 + "Z 5 6 7 8",
         {"1", "2", "3", k15, "Z", "5", "6", "7", "8"}},
        {"token 9 at capacity, the rest ignored",
         "1 2 3 4 5 6 7 8 " + k23 + "ZZZ",
         {"1", "2", "3", "4", "5", "6", "7", "8", k23}},
        {"the line ends at a NUL byte", std::string("1 2 3 4 5 6 7 8\0 9", 18), {}},
        {"a NUL byte ends the ninth token",
         std::string("1 2 3 4 5 6 7 8 9\0tail", 22),
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        // 11 double-byte characters and one more byte: the limit cuts the 8th character in two.
        {"double-byte text is cut by bytes",
         "1 2 3 " + std::string(16, '\xB0') + " 5 6 7 8",
         {"1", "2", "3", std::string(15, '\xB0'), "\xB0", "5", "6", "7", "8"}},
        // The scan looks at 64-byte blocks: tokens that end at a block's end,
        // cross into the next block, or end the line exactly there.
        {"ninth token ends the line at the end of the first block",
         "1 2 3 4 5 6 7 8 " + std::string(48, '9'),
         {"1", "2", "3", "4", "5", "6", "7", "8", std::string(23, '9')}},
        {"ninth token ends the line at the end of the first block, within its maximum",
         std::string(44, ' ') + "1 2 3 4 5 6 7 8 " + std::string(4, '9'),
         {"1", "2", "3", "4", "5", "6", "7", "8", "9999"}},
        {"a token across the block boundary",
         std::string(60, ' ') + "1 2345678 3 4 5 6 7 8 9",
         {"1", "2345678", "3", "4", "5", "6", "7", "8", "9"}},
        {"a token that starts a block after a blank",
         std::string(63, ' ') + "1 2 3 4 5 6 7 8 9 ",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"nine tokens across three blocks",
         "1" + std::string(60, ' ') + "2 3 4 5" + std::string(70, ' ') + "6 7 8 9",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"eight tokens ending at the end of the second block", std::string(113, ' ') + "1 2 3 4 5 6 7 8", {}},
        {"a NUL in a later block ends the line there",
         "1 2 3 4 5 6 7" + std::string(60, ' ') + std::string("8\0 9", 4),
         {}},
        {"bytes 0x80 to 0xFF are never white space",
         "1 2 3 4 5 6 7 8 \xA0\xFF",
         {"1", "2", "3", "4", "5", "6", "7", "8", "\xA0\xFF"}},
    };
    // The padded scans with the widest vectors the processor has and with
    // 16-byte ones.
    for (LIST_SCAN_WIDTH nWidth : {LIST_SCAN_WIDE, LIST_SCAN_NARROW}) {
        for (const Case& c : cases)
            EXPECT_EQ(Scan(c.line, nWidth), c.tokens)
                << c.what << (nWidth == LIST_SCAN_WIDE ? "" : ", narrow");
        ScanAsOneText(cases, nWidth);
    }
}

TEST(ListScanTest, TextOverloadReadsUpToTheTerminatingNul) {
    LIST_ROW row{};
    EXPECT_TRUE(ScanListLine("#1 a b 060115 c d 1.00 0.17 e", row));
    EXPECT_EQ(Tokens(row)[0], "#1");
    EXPECT_FALSE(ScanListLine(static_cast<LPCSTR>(nullptr), row));
    EXPECT_FALSE(ScanListLine(nullptr, 0, row));  // an empty line may come without any bytes
}

// A line that has not ended yet may be shortened, once or again after more
// of it arrived, without changing its tokens: whatever the split points.
TEST(ListScanTest, ShorteningAnUnfinishedLineKeepsItsTokens) {
    const std::string nine = "1 3200051140 00012301 20060105 310101123456789 x 10000.00 1700.00 11700.00";
    const std::string lines[] = {
        nine,
        std::string(3000, ' ') + nine + std::string(500, '\t') + " tenth eleventh",
        std::string(300, 'A') + " " + nine,           // one run fills every token
        "#" + std::string(19, '9') + nine.substr(1),  // a first run split in two tokens
        "1\v2\f3\r4 5\t6  7   8    " + std::string(250, 'z') + "    ",
        "1 2 3 4 5 6 7 8" + std::string(400, ' '),        // one short
        "1 2 3 4" + std::string(1, '\0') + " 5 6 7 8 9",  // the line ends at its NUL
        "1 2 3 4 5 6 7 8 9" + std::string(1000, 'x') + " 10",
    };
    auto scan = [](const std::string& line) {
        LIST_ROW row{};
        const BOOL bRow = ScanListLine(line.data(), line.size(), row);
        std::vector<std::string> tokens;
        for (int i = 0; bRow && i < LIST_TOKEN_COUNT; ++i)
            tokens.emplace_back(row.szToken[i], row.nLength[i]);
        return tokens;
    };
    auto shorten = [](std::string text) {
        text.resize(ShortenListLine(text.data(), text.size()));
        EXPECT_LE(text.size(), static_cast<std::size_t>(LIST_SHORT_LINE));
        return text;
    };
    for (const std::string& line : lines) {
        const auto expected = scan(line);
        for (std::size_t a = 0; a <= line.size(); a += 7) {
            const std::size_t b = a + (line.size() - a) / 2;
            const std::string once = shorten(line.substr(0, a)) + line.substr(a);
            const std::string twice =
                shorten(shorten(line.substr(0, a)) + line.substr(a, b - a)) + line.substr(b);
            ASSERT_EQ(scan(once), expected) << line.substr(0, 40) << " split at " << a;
            ASSERT_EQ(scan(twice), expected) << line.substr(0, 40) << " split at " << a << ", " << b;
        }
    }
}

}  // namespace
