#include <mbstring.h>
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

namespace {

const unsigned char* U(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// Position of the last '/' found by _mbsrchr, or -1.
long LastSlash(const std::string& text) {
    const unsigned char* found = _mbsrchr(U(text.c_str()), '/');
    return found == nullptr ? -1 : found - U(text.c_str());
}

TEST(KernelCodePage, LeadBytesAreThoseOfGbk) {
    EXPECT_FALSE(IsDBCSLeadByte(0x80));
    EXPECT_TRUE(IsDBCSLeadByte(0x81));
    EXPECT_TRUE(IsDBCSLeadByte(0xFE));
    EXPECT_FALSE(IsDBCSLeadByte(0xFF));
    EXPECT_FALSE(IsDBCSLeadByte('/'));
}

TEST(KernelCodePage, LastSeparatorSkipsTrailBytesOfDoubleByteCharacters) {
    struct Case {
        std::string text;
        long expected;
    } cases[] = {
        {"/decl/out.txt", 5},
        {"out.txt", -1},
        {"", -1},
        {"/", 0},
        // 0x81 0x2F is one GBK character whose trail byte is '/': not a separator.
        {"dir\x81/out", -1},
        {"a/dir\x81/out", 1},
        {"\x81\x2F\x81\x2F/x", 4},
        // Two lead bytes in a row: the second is the trail byte of the first.
        {"\x81\x81/x", 2},
        // A lead byte right before the end is a character of its own.
        {"a/\x81", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LastSlash(c.text), c.expected);
    }
}

TEST(KernelCodePage, SearchingForNulFindsTheTerminator) {
    const char* text = "ab\x81/";
    EXPECT_EQ(_mbsrchr(U(text), 0), U(text) + 4);
}

}  // namespace
