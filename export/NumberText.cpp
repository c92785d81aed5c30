#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

BOOL ReadLeadingInt32(const char* pText, std::size_t nLength, std::int32_t* pValue) {
    const char* p = pText;
    const char* end = pText + nLength;
    bool bNegative = false;
    if (p < end && (*p == '+' || *p == '-')) bNegative = *p++ == '-';
    if (p == end || !IsDigit(*p)) return FALSE;
    // Accumulate toward the negative side, which has room for INT32_MIN.
    std::int64_t value = 0;
    for (; p < end && IsDigit(*p); ++p) {
        value = value * 10 - (*p - '0');
        if (value < -std::int64_t{2147483648}) return FALSE;
    }
    if (!bNegative) {
        if (value < -std::int64_t{2147483647}) return FALSE;
        value = -value;
    }
    *pValue = static_cast<std::int32_t>(value);
    return TRUE;
}

double ReadLeadingDouble(const char* pText, std::size_t nLength) {
    const char* p = pText;
    const char* end = pText + nLength;
    const bool bNegative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const char* pNumber = p;  // from_chars takes no '+', and reads the '-' itself

    // Mantissa: digits, optional point, digits; remember where the first
    // significant digit stands relative to the point, for out-of-range results.
    long nMagnitude = 0;  // the value is about 0.d * 10^nMagnitude
    bool bSeenNonZero = false;
    std::size_t nDigits = 0;
    for (; p < end && IsDigit(*p); ++p, ++nDigits) {
        if (*p != '0') bSeenNonZero = true;
        if (bSeenNonZero && nMagnitude < 1000000) ++nMagnitude;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && IsDigit(*p); ++p, ++nDigits) {
            if (*p != '0') bSeenNonZero = true;
            if (!bSeenNonZero && nMagnitude > -1000000) --nMagnitude;
        }
    }
    if (nDigits == 0) return 0.0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool bExpNegative = false;
        if (q < end && (*q == '+' || *q == '-')) bExpNegative = *q++ == '-';
        if (q < end && IsDigit(*q)) {
            long nExponent = 0;
            for (; q < end && IsDigit(*q); ++q) {
                if (nExponent < 1000000) nExponent = nExponent * 10 + (*q - '0');
            }
            nMagnitude += bExpNegative ? -nExponent : nExponent;
            p = q;
        }
    }

    double value = 0.0;
    const char* pFrom = bNegative ? pNumber - 1 : pNumber;
    std::from_chars_result result = std::from_chars(pFrom, p, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = nMagnitude > 0 ? HUGE_VAL : 0.0;
        if (bNegative) value = -value;
    }
    return value;
}
