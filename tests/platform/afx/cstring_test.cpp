/*
 * Checks CString as a counted byte string: embedded NULs are kept and counted, comparison is
 * unsigned and bytewise with a prefix sorting first, Left/Mid/Right clamp to the text, Format has
 * no size cap, and GetBuffer/ReleaseBuffer reset the length.
 */
#include <string>

#include <afx.h>
#include <gtest/gtest.h>

namespace {

TEST(CStringTest, HoldsNulBytesAndKeepsLength) {
    CString s("ab\0cd", 5);
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(s[2], '\0');
    EXPECT_STREQ(static_cast<LPCSTR>(s), "ab");  // C readers stop at the NUL
    s.Append("\0x", 2);
    EXPECT_EQ(s.GetLength(), 7);
    // The two strings differ only in the byte after the second NUL ('x' against 'y'), so equality
    // must compare all seven counted bytes.
    EXPECT_NE(s, CString("ab\0cd\0y", 7));
    s.Truncate(2);
    EXPECT_EQ(s, "ab");
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_THROW(s.GetAt(0), std::out_of_range);
}

TEST(CStringTest, ComparesBytesUnsignedWithPrefixSmaller) {
    EXPECT_LT(CString("2006"), CString("20060101"));
    EXPECT_GT(CString("A0000000"), CString("99999999"));
    EXPECT_GT(CString("\xB1\xB1"), CString("zz"));  // GBK bytes sort above ASCII
    // The strings differ only past the embedded NUL, so Compare sees 'b' below 'c' and returns -1.
    EXPECT_EQ(CString("a\0b", 3).Compare(CString("a\0c", 3)), -1);
    EXPECT_EQ(CString("abc").Compare("abc"), 0);
    EXPECT_TRUE(CString(static_cast<LPCSTR>(nullptr)).IsEmpty());
}

TEST(CStringTest, PartsAreClampedToTheText) {
    CString s("20060115");
    EXPECT_EQ(s.Left(6), "200601");
    EXPECT_EQ(s.Left(20), "20060115");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Mid(4, 2), "01");
    EXPECT_EQ(s.Mid(6), "15");
    EXPECT_EQ(s.Mid(9, 3), "");
    EXPECT_EQ(s.Right(2), "15");
    EXPECT_EQ(s.Right(99), "20060115");
    EXPECT_EQ(CString("a") + "b" + CString("c"), "abc");
}

TEST(CStringTest, FormatHasNoLengthLimit) {
    std::string big(100000, 'x');
    CString s;
    s.Format("%s|%d", big.c_str(), 42);
    EXPECT_EQ(s.GetLength(), 100003);
    EXPECT_EQ(s.Right(3), "|42");
}

TEST(CStringTest, GetBufferAndReleaseBuffer) {
    CString s("abc");
    LPSTR p = s.GetBuffer(10);
    std::snprintf(p, 11, "%s", "0123456789");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "0123456789");
    s.GetBuffer(0)[1] = '\0';
    // With no length given, ReleaseBuffer measures up to the first NUL, which leaves just "0".
    s.ReleaseBuffer();
    EXPECT_EQ(s, "0");
    s.GetBuffer(4);
    s.ReleaseBuffer(3);
    EXPECT_EQ(s.GetLength(), 3);
}

}  // namespace
