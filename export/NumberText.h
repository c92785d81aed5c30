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
