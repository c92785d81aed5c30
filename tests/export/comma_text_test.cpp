#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommaScan.h"
#include "CommaText.h"
#include "ListScan.h"

namespace {

struct Scanned {
    bool ok = false;
    std::vector<std::string> fields;
    bool negative = false;
};

Scanned Scan(const std::string& line) {
    COMMA_ROW row;
    Scanned result;
    result.ok = ScanCommaLine(line.data(), line.size(), row);
    if (result.ok) {
        for (int i = 0; i < COMMA_TEXT_FIELDS; ++i)
            result.fields.emplace_back(row.szField[i], row.nLength[i]);
        result.negative = row.bNegative;
    }
    return result;
}

using Fields = std::vector<std::string>;

TEST(CommaTextScan, ReadsSevenTextsAndTheSignOfAnInteger) {
    Scanned s = Scan("1100061130,123,2006-1-9,Buyer Co,100.00,17.00,0.17,-1,more text");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.fields, (Fields{"1100061130", "123", "2006-1-9", "Buyer", "Co", "100.00", "17.00"}));
    EXPECT_FALSE(s.negative);  // the blank split field 4: the integer is now "0.17" -> 0

    struct Case {
        const char* integer;
        bool ok;
        bool negative;
    } cases[] = {
        {"-1", true, true},  {"0", true, false},
        {"5", true, false},  {"+5", true, false},
        {"-0", true, false}, {"-12abc", true, true},
        {"-", false, false}, {"x1", false, false},
        {"", false, false},  {"-99999999999999999999", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.integer);
        Scanned t = Scan(std::string("a,b,c,d,e,f,g,") + c.integer);
        EXPECT_EQ(t.ok, c.ok);
        if (t.ok) {
            EXPECT_EQ(t.negative, c.negative);
        }
    }
}

TEST(CommaTextScan, EmptyFieldsAndBlanksMoveLaterFieldsUp) {
    // Two commas in a row are no field: field 8 is then "g", not a number.
    EXPECT_FALSE(Scan("a,,c,d,e,f,g,1").ok);
    Scanned s = Scan("a,,c,d,e,f,g,h,1");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.fields, (Fields{"a", "c", "d", "e", "f", "g", "h"}));
    // Tabs, blanks and CR separate like commas; leading separators are skipped.
    Scanned t = Scan(" ,a\tb c\r,d,e,f,g,7\r");
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.fields, (Fields{"a", "b", "c", "d", "e", "f", "g"}));
    EXPECT_FALSE(Scan("").ok);
    EXPECT_FALSE(Scan("a,b,c,d,e,f,g").ok);
    // The line ends at a NUL byte.
    EXPECT_FALSE(Scan(std::string("a,b,c,d,e,f,g\0,1", 17)).ok);
}

TEST(CommaTextScan, AFieldLongerThanItsCapacityDropsTheLine) {
    const std::string f23(23, 'x'), f24(24, 'x'), f31(31, 'y'), f32(32, 'y');
    EXPECT_TRUE(Scan(f23 + "," + f23 + "," + f23 + "," + f31 + "," + f23 + "," + f23 + "," + f23 + ",1").ok);
    EXPECT_FALSE(Scan(f24 + ",b,c,d,e,f,g,1").ok);
    EXPECT_FALSE(Scan("a,b,c," + f32 + ",e,f,g,1").ok);
    EXPECT_FALSE(Scan("a,b,c,d,e,f," + f24 + ",1").ok);
    Scanned s = Scan("a,b,c," + f31 + ",e,f,g,1");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.fields[3], f31);
    // Double-byte characters count as two bytes.
    EXPECT_FALSE(Scan("a,b,c," + std::string(32, '\xB0') + ",e,f,g,1").ok);
    EXPECT_TRUE(Scan("a,b,c,\xB9\xAB\xCB\xBE,e,f,g,1").ok);
}

// The field in a buffer whose other bytes are not zero, so that a date
// written without its terminating zero shows.
std::string Dashed(const std::string& field, bool* fits = nullptr) {
    char szDate[COMMA_FIELD_SIZE];
    std::memset(szDate, 'Z', sizeof szDate);
    field.copy(szDate, field.size());
    szDate[field.size()] = '\0';
    int nLength = static_cast<int>(field.size());
    // The shortcut for the usual date, where it answers, agrees with the
    // whole rule.
    std::uint64_t nUsual = 0;
    const bool usual = ReadUsualDashedDate(szDate, nLength, nUsual);
    char szUsual[8];
    std::memcpy(szUsual, &nUsual, sizeof szUsual);
    bool ok = NormalizeDashedDate(szDate, nLength);
    if (fits != nullptr) *fits = ok;
    EXPECT_EQ(std::strlen(szDate), static_cast<std::size_t>(nLength)) << field;
    const std::string date(szDate, static_cast<std::size_t>(nLength));
    if (usual) {
        EXPECT_EQ(std::string(szUsual, sizeof szUsual), date) << field;
    }
    return date;
}

TEST(DashedDate, CompletesYearsAndZeroFills) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"2006-1-9", "20060109"},
        {"2006-12-31", "20061231"},
        {"200-1-1", "02000101"},
        {"06-01-09", "20060109"},
        {"99-12-31", "19991231"},
        {"80-1-1", "19800101"},
        {"79-1-1", "20790101"},
        {"00-1-1", "20000101"},
        {"6-1-9", "20060109"},
        {"0099-1-1", "19990101"},  // four digits, and still below 100
        {"0006-01-9", "20060109"},
        {"0123-1-1", "01230101"},
        {"20060109", "20060109"},
        {"2006/01/09", "2006/01/09"},
        {"2006-01-09T10", "20060109"},  // text after the third number
        {"2006-01", "2006-01"},
        {"2006-01-", "2006-01-"},
        {"-", "-"},
        {"a-b-c", "a-b-c"},
        {"2006--1-9", "2006-109"},  // %d reads "-1"
        {"-5-1-1", "19950101"},
        {"12345-1-1", "123450101"},
        {"2006-100-1", "200610001"},
        {"2006-1-100", "200601100"},
        {"+2006-1-9", "20060109"},
        {"99999999999-1-1", "99999999999-1-1"},  // beyond 32 bits: not three numbers
        {"2006-01-1x", "20060101"},
        {"2006-1-9-", "20060109"},
        {"2006-1--9", "200601-9"},
        {"2006-1a-9", "2006-1a-9"},  // the month not followed by "-": not three numbers
        {"0100-1-1", "01000101"},
        {"2006-001-1", "20060101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        bool fits = false;
        EXPECT_EQ(Dashed(c.in, &fits), c.out);
        EXPECT_TRUE(fits);
    }
}

TEST(DashedDate, TheUsualDatesAreReadStraightFromTheField) {
    for (const char* field : {"2006-1-9", "2006-01-9", "2006-1-09", "2006-12-31"}) {
        char szField[COMMA_FIELD_SIZE] = {};
        std::strcpy(szField, field);
        std::uint64_t nDate = 0;
        ASSERT_TRUE(ReadUsualDashedDate(szField, static_cast<int>(std::strlen(field)), nDate)) << field;
        char szDate[8];
        std::memcpy(szDate, &nDate, sizeof szDate);
        EXPECT_EQ(std::string(szDate, 8), std::string(field).size() == 10 ? "20061231" : "20060109") << field;
    }
}

TEST(DashedDate, ACompletedDateLongerThanTheFieldDoesNotFit) {
    // 23 bytes in, 4 + 9 + 11 = 24 out: the field is left as it was.
    const std::string field = "5-123456789--2147483648";
    ASSERT_EQ(field.size(), 23u);
    bool fits = true;
    EXPECT_EQ(Dashed(field, &fits), field);
    EXPECT_FALSE(fits);
    // One digit less fits exactly.
    EXPECT_EQ(Dashed("5-12345678--2147483648", &fits), "200512345678-2147483648");
    EXPECT_TRUE(fits);
}

// A comma line that has not ended yet may be shortened, once or again after
// more of it arrived, without changing what its scan gives.
TEST(CommaTextScan, ShorteningAnUnfinishedLineKeepsItsFields) {
    const std::string lines[] = {
        "1100241140,123,2006-1-9,310115132245678,4850.00,630.50,0.13,0",
        "A,1,2006-01-31,x,1,1,1,-1 and more text",
        std::string(2000, ',') + "A,,1,2006-1-9" + std::string(900, ' ') + "x,1,1,1,-" +
            std::string(500, '0') + "1",
        "A,1,2,3,4,5,6,-" + std::string(700, '0') + "x5",  // zero, whatever follows
        "A,1,2,3,4,5,6,+" + std::string(300, '7'),
        "A,1,2,3,4,5,6,-x1",  // no number: dropped
        "A,1,2,3,4,5,6,+-1",
        "A,1,2," + std::string(31, 'f') + ",4,5,6,7",   // field 4 takes 31 bytes
        "A," + std::string(600, 'l') + ",2,3,4,5,6,7",  // too long: dropped
        "A,1,2,3" + std::string(1, '\0') + ",4,5,6,7",  // ends at its NUL
        "A,1,2,3,4,5,6,7" + std::string(1, '\0') + "9",
    };
    auto scan = [](const std::string& line) {
        COMMA_ROW row{};
        if (!ScanCommaLine(line.data(), line.size(), row)) return std::string("dropped");
        std::string fields;
        for (int i = 0; i < COMMA_TEXT_FIELDS; ++i)
            fields += std::string(row.szField[i], row.nLength[i]) + "|";
        return fields + (row.bNegative ? "negative" : "not negative");
    };
    auto shorten = [](std::string text) {
        text.resize(ShortenCommaLine(text.data(), text.size()));
        EXPECT_LE(text.size(), static_cast<std::size_t>(COMMA_SHORT_LINE));
        return text;
    };
    for (const std::string& line : lines) {
        const std::string expected = scan(line);
        for (std::size_t a = 0; a <= line.size(); a += 3) {
            const std::size_t b = a + (line.size() - a) / 2;
            const std::string once = shorten(line.substr(0, a)) + line.substr(a);
            const std::string twice =
                shorten(shorten(line.substr(0, a)) + line.substr(a, b - a)) + line.substr(b);
            ASSERT_EQ(scan(once), expected) << line.substr(0, 40) << " split at " << a;
            ASSERT_EQ(scan(twice), expected) << line.substr(0, 40) << " split at " << a << ", " << b;
        }
    }
}

// What one line gave a scan: fields and sign, or why it gave no row.
std::string Outcome(BOOL bRow, const COMMA_SPANS& spans) {
    if (!bRow)
        return "no row: " + std::to_string(spans.nFieldsRead) + " read" +
               (spans.bTooLong ? ", then too long" : "");
    std::string fields;
    for (int i = 0; i < COMMA_TEXT_FIELDS; ++i)
        fields += std::string(spans.pField[i], static_cast<std::size_t>(spans.nLength[i])) + "|";
    return fields + (spans.bNegative ? "negative" : "not negative");
}

std::string Outcome(const std::string& line) {
    COMMA_ROW row{};
    COMMA_SPANS spans{};
    const BOOL bRow = ScanCommaLine(line.data(), line.size(), row);
    spans.nFieldsRead = row.nFieldsRead;
    spans.bTooLong = row.bTooLong;
    spans.bNegative = row.bNegative;
    for (int i = 0; bRow && i < COMMA_TEXT_FIELDS; ++i) {
        spans.pField[i] = row.szField[i];
        spans.nLength[i] = row.nLength[i];
    }
    return Outcome(bRow, spans);
}

// A piece of many lines is scanned a block at a time for all of them: each
// line, wherever it lies against the blocks, reads as it reads alone, and
// the line not yet ended is left for the next piece.
TEST(CommaTextScan, ManyLinesAtOnceReadAsEachAlone) {
    const std::string f23(23, 'x'), f31(31, 'y');
    const std::vector<std::string> lines = {
        "1100061130,123,2006-1-9,Buyer Co,100.00,17.00,0.17,-1,more text",
        "",
        ",,,\t \r",
        "a,,c,d,e,f,g,h,-0",
        f23 + "," + f23 + "," + f23 + "," + f31 + "," + f23 + "," + f23 + "," + f23 + ",-7\r",
        "a,b,c," + f31 + "y,e,f,g,1",  // field 4 one byte too long, across a block
        "a,b,c,d,e,f," + f23 + "x,1",
        std::string("a,b,c,d\0,e,f,g,1", 17),
        std::string("a,b,c,d,e,f,g,-\0"
                    "1",
                    17),
        "a,b,c,d,e,f,g",
        "a,b,c,d,e,f,g,+",
        std::string(130, ' ') + "a,b,c,d,e,f,g,+12x",
        "\xB9\xAB,\xCB\xBE,c,d,e,f,g,-" + std::string(90, '0') + "1",
    };
    std::vector<std::string> expected;
    std::string joined;
    for (const std::string& line : lines) {
        expected.push_back(Outcome(line));
        joined += line + "\n";
    }
    for (std::size_t shift = 0; shift < 64; ++shift) {
        SCOPED_TRACE("lines from byte " + std::to_string(shift));
        std::string text = std::string(shift, 'z') + "\n" + joined + "A,1,2,3,4,5,6,7";
        const std::size_t nLength = text.size();
        text.resize(nLength + LIST_LINE_SLACK, ',');
        std::vector<std::string> outcomes;
        EXPECT_EQ(ScanPaddedCommaLines(
                      text.data(), nLength,
                      [&](BOOL bRow, const COMMA_SPANS& spans) { outcomes.push_back(Outcome(bRow, spans)); }),
                  shift + 1 + joined.size());
        ASSERT_EQ(outcomes.size(), lines.size() + 1);
        outcomes.erase(outcomes.begin());
        EXPECT_EQ(outcomes, expected);
    }
    EXPECT_EQ(expected[0], "1100061130|123|2006-1-9|Buyer|Co|100.00|17.00|not negative");
    EXPECT_EQ(expected[4].substr(expected[4].size() - 9), "|negative");
    EXPECT_EQ(expected[5], "no row: 3 read, then too long");
    EXPECT_EQ(expected[7], "no row: 4 read");
    EXPECT_EQ(expected[8], "no row: 7 read");
}

}  // namespace
