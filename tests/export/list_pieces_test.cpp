// Lists and comma texts of many pieces, built on several threads and
// delivered in order: the declarations are those of the plain reference
// conversion, whatever falls on a piece's edge (a page break, a rise of the
// period date, the last dated line, a line cut in two, a line longer than a
// piece).
#include <cstdint>
#include <cstdio>
#include <utility>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "../../fuzz/list_reference.h"
#include "ListConversion.h"
#include "TaxDbConversion.h"
#include "export_library.h"
#include "scratch_dir.h"

namespace {

using corvane::test::ExportLibrary;
using corvane::test::ScratchDir;

// A list of about nSize bytes: rows with dates that go up and down (long,
// short, lost leading zero, none), rows marked "#", headings, separators,
// blank lines, lines with LF or CR LF, now and then one longer than the
// reader's piece; deterministic.
std::string MixedList(std::size_t nSize) {
    std::string list;
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245 + 12345;
        return (seed >> 8) & 0xFFFF;
    };
    int nRow = 0;
    while (list.size() < nSize) {
        const unsigned r = next() % 100;
        if (r < 3) {
            list += "            Invoices of the month            page " + std::to_string(nRow) + "\r\n";
        } else if (r < 5) {
            list += std::string(80, '-') + "\n";
        } else if (r < 6) {
            list += "\r\n";
        } else if (r == 6 && next() % 8 == 0) {
            list += "1 a b 060105 c d 100 17 e " + std::string(300 * 1024, 'z') + "\r\n";
        } else {
            static const char* const kDates[] = {"060105", "20061231", "60116", "991231", "x", "20060229"};
            const std::string date = r < 20 ? kDates[next() % 6] : "0601" + std::to_string(10 + next() % 20);
            const std::string marker = next() % 7 == 0 ? "#" + std::to_string(nRow) : std::to_string(nRow);
            list += marker + "  3200051140  " + std::to_string(10000000 + nRow) + "  " + date +
                    "  320102134567890  \xC4\xCF\xBE\xA9  " + std::to_string(next()) + "." +
                    std::to_string(10 + next() % 90) + "  " + std::to_string(next() % 3000) +
                    ".00  \xCD\xF5" + (next() % 2 == 0 ? "\r\n" : "\n");
            ++nRow;
        }
    }
    return list;
}

TEST(ListPiecesTest, ManyPiecesGiveTheReferenceDeclarations) {
    ScratchDir dir("pieces");
    const std::string list = MixedList(6u << 20);
    ScratchDir::Write(dir.File("list.txt"), list);
    const std::string sales = corvane::reference::SalesDeclaration(list);
    const std::string purchase = corvane::reference::PurchaseDeclaration(list);
    // As many threads as the library takes on this machine, and more threads
    // than cores, so that pieces are built out of order.
    ExportLibrary library;
    ASSERT_EQ(library.ChangXiaoTaxFile(dir.File("sales.txt"), dir.File("list.txt")), 1);
    EXPECT_TRUE(ScratchDir::Read(dir.File("sales.txt")) == sales);
    ASSERT_EQ(library.ChangJinTaxFile(dir.File("purchase.txt"), dir.File("list.txt")), 1);
    EXPECT_TRUE(ScratchDir::Read(dir.File("purchase.txt")) == purchase);
    for (unsigned nThreads : {1u, 8u}) {
        CSalesListConversion salesConversion;
        ASSERT_TRUE(ConvertListFile(dir.File("sales.txt").c_str(), dir.File("list.txt").c_str(),
                                    salesConversion, nThreads));
        EXPECT_TRUE(ScratchDir::Read(dir.File("sales.txt")) == sales) << nThreads << " threads";
        CPurchaseListConversion purchaseConversion;
        ASSERT_TRUE(ConvertListFile(dir.File("purchase.txt").c_str(), dir.File("list.txt").c_str(),
                                    purchaseConversion, nThreads));
        EXPECT_TRUE(ScratchDir::Read(dir.File("purchase.txt")) == purchase) << nThreads << " threads";
    }
}

// A comma text of about nSize bytes: dashed dates of every spelling, in and
// out of the range and going up and down, lines short of fields, with empty
// fields, a NUL, a field too long, a date too long once completed, LF or
// CR LF, now and then a line longer than the reader's piece; the last line
// has no LF. Deterministic.
std::string MixedCommaText(std::size_t nSize) {
    using namespace std::string_literals;
    std::string text;
    std::uint32_t seed = 2006;
    auto next = [&seed] {
        seed = seed * 1103515245 + 12345;
        return (seed >> 8) & 0xFFFF;
    };
    static const std::string kOdd[] = {
        "a,b,c,d,e,f,g"s,                                    // short of the integer
        "1100061130,,2006-02-03,x,1.00,0.17,0.17,0"s,        // an empty field moves the rest up
        "1100061130,7,2006-02-0\0003,x,1.00,0.17,0.17,-1"s,  // a NUL ends the line
        "1100061130,7,2006-2-3,x,1.00,0.17,0.17,z"s,         // no integer
        "1100061130,7,99999999999-1-1,x,1,1,1,-1"s,          // a year beyond 32 bits: unchanged
        "1100061130,7,5-123456789--2147483648,x,1,1,1,-1"s,  // too long once completed: dropped
        "123456789012345678901234,7,2006-2-3,x,1,1,1,1"s,    // a field beyond its room: dropped
        ""s,
    };
    int nRow = 0;
    while (text.size() < nSize) {
        const unsigned r = next() % 100;
        std::string line;
        if (r < 8) {
            line = kOdd[next() % 8];
        } else if (r == 8 && next() % 8 == 0) {
            line = "1100061130,1,2006-2-3," + std::string(300 * 1024, 'z') + ",1,1,1,-1";
        } else {
            char szDate[32];
            const unsigned month = 1 + next() % 4;
            const unsigned day = 1 + next() % 28;
            switch (next() % 5) {
                case 0:
                    std::snprintf(szDate, sizeof szDate, "2006-%u-%u", month, day);
                    break;
                case 1:
                    std::snprintf(szDate, sizeof szDate, "06-%02u-%02u", month, day);
                    break;
                case 2:
                    std::snprintf(szDate, sizeof szDate, "2006%02u%02u", month, day);
                    break;
                case 3:
                    std::snprintf(szDate, sizeof szDate, "%u-%u-%u", 79 + next() % 3, month, day);
                    break;
                default:
                    std::snprintf(szDate, sizeof szDate, "2006/%02u/%02u", month, day);
                    break;
            }
            line = "1100061130," + std::to_string(next() % 2 == 0 ? 1000000 + nRow : nRow) + "," + szDate +
                   ",320102134567890,\xC4\xCF" + std::to_string(next()) + ".00," +
                   std::to_string(next() % 3000) + ".17,0.17," + (next() % 9 == 0 ? "-1" : "0");
            ++nRow;
        }
        text += line + (next() % 2 == 0 ? "\r\n" : "\n");
    }
    text += "1100061130,1,06-3-1,x,1,1,1,0";
    return text;
}

TEST(ListPiecesTest, ACommaTextOfManyPiecesGivesTheReferenceDeclaration) {
    ScratchDir dir("comma-pieces");
    const std::string text = MixedCommaText(6u << 20);
    ScratchDir::Write(dir.File("cv.txt"), text);
    for (const auto& [start, end] : {std::pair{"20060201", "20060331"}, std::pair{"", "\xFF"}}) {
        const std::string expected = corvane::reference::TaxDbDeclaration(text, start, end);
        for (unsigned nThreads : {1u, 8u}) {
            CTaxDbConversion conversion(start, end);
            ASSERT_TRUE(ConvertListFile(dir.File("out.txt").c_str(), dir.File("cv.txt").c_str(), conversion,
                                        nThreads));
            EXPECT_TRUE(ScratchDir::Read(dir.File("out.txt")) == expected)
                << nThreads << " threads, " << start;
        }
    }
}

// Records kept undelivered beyond the room a piece starts with, and the
// page breaks of a purchase delivery that starts inside a page.
TEST(ListPiecesTest, RecordsOutgrowTheirRoomAndPagesGoOnAcrossDeliveries) {
    class CBytes : public IListRecordSink {
    public:
        void OnRecords(const char* p, std::size_t n) override { text.append(p, n); }
        std::string text;
    };
    const std::string line = "1 a b 060105 c d 100 17 e" + std::string(LIST_LINE_SLACK, ' ');
    const std::size_t nLine = line.size() - LIST_LINE_SLACK;
    CPurchaseListConversion conversion;
    CListRecords records;
    CBytes sink;
    std::string list;
    for (int i = 0; i < 4; ++i) {
        conversion.BuildLine(records, line.data(), nLine);
        list += line.substr(0, nLine) + "\n";
    }
    conversion.Deliver(records, sink);
    for (int i = 0; i < 40000; ++i) {
        conversion.BuildLine(records, line.data(), nLine);
        list += line.substr(0, nLine) + "\n";
    }
    EXPECT_EQ(records.GetLength(), 40000u * std::strlen("a\tb\t20060105\t100\t17\td\t\t\r\n"));
    conversion.Deliver(records, sink);
    EXPECT_EQ(records.GetLength(), 0u);
    const std::string expected = corvane::reference::PurchaseDeclaration(list);
    const std::string header = "Corvane_JinXiang\r\n20060101\r\n";
    ASSERT_EQ(expected.compare(0, header.size(), header), 0);
    EXPECT_TRUE(sink.text == expected.substr(header.size()));
    EXPECT_STREQ(conversion.GetPeriodDate(), "20060105");
}

}  // namespace
