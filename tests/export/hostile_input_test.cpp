// Lists that other software gets wrong: huge lines, stray control bytes,
// broken double-byte text, tokens at their limits, no line ends at all.
#include <string>
#include <type_traits>

#include <afx.h>
#include <gtest/gtest.h>

#include "export_library.h"
#include "scratch_dir.h"

namespace {

using corvane::test::ExportLibrary;
using corvane::test::ScratchDir;

// A memory file that shows the bytes it has reserved (a protected member, as
// the class library keeps it).
class CCapacityMemFile : public CMemFile {
public:
    std::size_t GetBufferSize() const { return m_nBufferSize; }
};

const std::string kSalesHeader = "Corvane_XiaoXiang\r\n";

class HostileInputTest : public testing::Test {
protected:
    std::string Sales(const std::string& list) {
        ScratchDir::Write(dir_.File("list.txt"), list);
        EXPECT_EQ(library_.ChangXiaoTaxFile(dir_.File("out.txt"), dir_.File("list.txt")), 1);
        return ScratchDir::Read(dir_.File("out.txt"));
    }
    std::string Purchase(const std::string& list) {
        ScratchDir::Write(dir_.File("list.txt"), list);
        EXPECT_EQ(library_.ChangJinTaxFile(dir_.File("out.txt"), dir_.File("list.txt")), 1);
        return ScratchDir::Read(dir_.File("out.txt"));
    }

    ExportLibrary library_;
    ScratchDir dir_{"hostile"};
};

TEST_F(HostileInputTest, SmallOddLists) {
    struct Case {
        const char* what;
        std::string list;
        std::string declaration;
    };
    const Case cases[] = {
        {"empty file", "", kSalesHeader + "00000001\r\n"},
        {"no line end at all", "1 a b 060105 c d 100 17 e",
         kSalesHeader + "20060101\r\na\tb\t20060105\t100\t0.17\t17\tc\t0\t\t\r\n"},
        {"only line ends", "\r\n\n\r\n\r", kSalesHeader + "00000001\r\n"},
        {"a lone CR separates tokens like a blank", "1 a\rb 060105 c d 100 17 e\r\n",
         kSalesHeader + "20060101\r\na\tb\t20060105\t100\t0.17\t17\tc\t0\t\t\r\n"},
        {"CR CR LF: the first CR is white space", "1 a b 060105 c d 100 17 e\r\r\n",
         kSalesHeader + "20060101\r\na\tb\t20060105\t100\t0.17\t17\tc\t0\t\t\r\n"},
        {"a NUL ends the line for the scan", std::string("1 a b 060105 c d 100 17\0 e\r\n", 28),
         kSalesHeader + "00000001\r\n"},
        {"text after a NUL past the ninth token is ignored",
         std::string("1 a b 060105 c d 100 17 e\0\xFF\r\n", 29),
         kSalesHeader + "20060101\r\na\tb\t20060105\t100\t0.17\t17\tc\t0\t\t\r\n"},
        {"broken double-byte text passes through as bytes", "1 \xB0 \xFF\x80 060105 \x81\x20 d 100 17 e\r\n",
         kSalesHeader + "20060101\r\n\xB0\t\xFF\x80\t20060105\t100\t0.17\t17\t\x81\t0\t\t\r\n"},
        {"a double-byte character cut in two by the token limit",
         "1 a b " + std::string(14, 'x') + "\xB0\xA1 c d 100 17\r\n",
         kSalesHeader + "xxxxxx01\r\na\tb\t" + std::string(14, 'x') + "\xB0\td\t0.00\t100\t\xA1\t0\t\t\r\n"},
        {"date token at its 15-byte limit stays", "1 a b 123456789012345 c d 100 17 e\r\n",
         kSalesHeader + "12345601\r\na\tb\t123456789012345\t100\t0.17\t17\tc\t0\t\t\r\n"},
        {"date token one byte past: the 16th byte becomes token 5", "1 a b 1234567890123456 c d 100 17 e\r\n",
         kSalesHeader + "12345601\r\na\tb\t123456789012345\td\t0.00\t100\t6\t0\t\t\r\n"},
        {"a date that is no number stays, and its period line is shorter", "1 a b x c d 100 17 e\r\n",
         kSalesHeader + "x01\r\na\tb\tx\t100\t0.17\t17\tc\t0\t\t\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Sales(c.list), c.declaration) << c.what;
}

// One line of 100 MiB: read whole (no fixed line buffer), the nine tokens
// taken from its start, the rest ignored; a line of 100 MiB without a blank
// is cut into tokens at their limits.
TEST_F(HostileInputTest, HundredMebibyteLines) {
    const std::size_t kSize = 100u << 20;
    std::string list = "1 a b 060105 c d 100 17 e ";
    list.resize(kSize, 'z');
    list += "\r\n";
    std::string solid(kSize, '9');
    list += solid;  // no line end after it either
    EXPECT_EQ(Sales(list), kSalesHeader + "99999901\r\n" + "a\tb\t20060105\t100\t0.17\t17\tc\t0\t\t\r\n" +
                               std::string(23, '9') + "\t" + std::string(23, '9') + "\t" +
                               std::string(15, '9') + "\t" + std::string(23, '9') + "\t1.00\t" +
                               std::string(23, '9') + "\t" + std::string(23, '9') + "\t0\t\t\r\n");
}

// A period line shorter than the usual eight bytes moves the whole body:
// one of many pieces, every byte of it kept.
TEST_F(HostileInputTest, ShortPeriodLineBeforeALargeBody) {
    std::string list, records;
    for (int i = 0; i < 40000; ++i) {
        const std::string n = std::to_string(i);
        list += "1 a" + n + " b x c d 100 17 e\r\n";
        records += "a" + n + "\tb\tx\t100\t0.17\t17\tc\t0\t\t\r\n";
    }
    EXPECT_EQ(Sales(list), kSalesHeader + "x01\r\n" + records);
}

TEST_F(HostileInputTest, PurchaseListWithoutLineEndsOrRows) {
    EXPECT_EQ(Purchase(""), "Corvane_JinXiang\r\n00000001\r\n");
    EXPECT_EQ(Purchase(std::string("#1 a b 060105 c d 100 17 e\r\n\0\0\0", 31)),
              "Corvane_JinXiang\r\n00000001\r\n");
    EXPECT_EQ(Purchase("2 a b 060105 c d 100 17 e"),
              "Corvane_JinXiang\r\n20060101\r\na\tb\t20060105\t100\t17\td\t\t\r\n");
}

// Declarations past 2 GiB: every size and offset on the way is 64-bit. The
// body buffer grows past 4 GiB (its pages untouched cost nothing), and a
// write larger than the OS takes at once is covered by the file tests. A
// 32-bit process cannot hold such a body: it is refused, and a position past
// its address space too, rather than taken modulo 4 GiB.
TEST(HostileSizesTest, SizesAndOffsetsAreSixtyFourBit) {
    static_assert(std::is_same_v<decltype(std::declval<CMemFile&>().GetLength()), ULONGLONG>);
    static_assert(std::is_same_v<decltype(std::declval<CFile&>().GetLength()), ULONGLONG>);
    static_assert(sizeof(ULONGLONG) == 8);

    CCapacityMemFile body;
    const ULONGLONG kBeyond4GiB = (ULONGLONG{5} << 30) + 7;
    if constexpr (sizeof(std::size_t) < 8) {
        body.Write("ab", 2);
        EXPECT_THROW(body.SetLength(kBeyond4GiB), CMemoryException);
        EXPECT_THROW(body.Seek(static_cast<LONGLONG>(kBeyond4GiB), CFile::begin), CFileException);
        EXPECT_THROW(body.Seek(static_cast<LONGLONG>(kBeyond4GiB), CFile::current), CFileException);
        EXPECT_EQ(body.GetLength(), 2u);
        EXPECT_EQ(body.GetPosition(), 2u);
        return;
    }
    body.SetLength(kBeyond4GiB);
    body.SeekToEnd();
    body.Write("\n", 1);
    EXPECT_EQ(body.GetLength(), kBeyond4GiB + 1);
    EXPECT_GE(body.GetBufferSize(), kBeyond4GiB + 1);
    body.Seek(-1, CFile::end);
    char c = 0;
    EXPECT_EQ(body.Read(&c, 1), 1u);
    EXPECT_EQ(c, '\n');
}

}  // namespace
