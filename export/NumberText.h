// Numbers at the start of a text, read the same whatever the process's
// locale (the C library's readers follow LC_NUMERIC, and the caller's locale
// is not ours to change).
#pragma once

#include <cstddef>
#include <cstdint>

#include <windef.h>

// The decimal integer at the start of the text: an optional sign, then one or
// more digits; reading stops at the first other byte. FALSE when there is no
// digit, or the number lies outside the 32-bit signed range.
BOOL ReadLeadingInt32(const char* pText, std::size_t nLength, std::int32_t* pValue);

// The decimal floating-point number at the start of the text: an optional
// sign, digits with an optional decimal point (at least one digit), and an
// optional exponent (e or E, an optional sign, digits). Reading stops at the
// first byte that cannot continue the number, so "1,234.50" reads as 1 and
// "2e" as 2. No number at all reads as 0; so do hexadecimal, "inf" and "nan"
// spellings, which are not decimal numbers. A number too large for a double
// reads as plus or minus infinity, one too small as zero.
double ReadLeadingDouble(const char* pText, std::size_t nLength);

// Whether a byte is an ASCII digit.
inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the eight bytes of a word read from a text (in either byte order)
// are all ASCII digits: each byte 0x30..0x39 has the high nibble 3, and
// adding 6 keeps it 3.
inline bool AreEightDigits(std::uint64_t v) {
    return ((v & 0xF0F0F0F0F0F0F0F0) | (((v + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ==
           0x3333333333333333;
}

// The same for the four bytes of a 32-bit word.
inline bool AreFourDigits(std::uint32_t v) {
    return ((v & 0xF0F0F0F0u) | (((v + 0x06060606u) & 0xF0F0F0F0u) >> 4)) == 0x33333333u;
}
