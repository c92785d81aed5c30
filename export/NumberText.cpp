#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace {}  // namespace

BOOL ReadLeadingInt32(const char* pText, std::size_t nLength, std::int32_t* pValue) {
    const char* p = pText;
    const char* end = pText + nLength;
    bool bNegative = false;
    if (p < end && (*p == '+' || *p == '-')) bNegative = *p++ == '-';
    if (p == end || !IsDecimalDigit(*p)) return FALSE;
    // Accumulate toward the negative side, which has room for INT32_MIN.
    std::int64_t value = 0;
    for (; p < end && IsDecimalDigit(*p); ++p) {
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

namespace {

// Where the first significant digit of the decimal number [p, end) stands:
// its value is about 0.d × 10^result. Asked only of a number outside the
// range of a double, to tell one too large from one too small.
long DecimalMagnitude(const char* p, const char* end) {
    constexpr long kBound = 1000000;  // far past any double, and no overflow
    long nMagnitude = 0;
    bool bSignificant = false;
    for (; p < end && IsDecimalDigit(*p); ++p) {
        bSignificant = bSignificant || *p != '0';
        if (bSignificant && nMagnitude < kBound) ++nMagnitude;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && IsDecimalDigit(*p); ++p) {
            bSignificant = bSignificant || *p != '0';
            if (!bSignificant && nMagnitude > -kBound) --nMagnitude;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool bNegative = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-')) ++p;
        long nExponent = 0;
        for (; p < end && IsDecimalDigit(*p); ++p) {
            if (nExponent < kBound) nExponent = nExponent * 10 + (*p - '0');
        }
        nMagnitude += bNegative ? -nExponent : nExponent;
    }
    return nMagnitude;
}

}  // namespace

// std::from_chars reads the longest decimal number at the start of the text,
// correctly rounded and without the locale. It takes no '+', and it would
// also read "inf" and "nan", which are no decimal numbers: the text must
// start with a digit, or a point and a digit.
//
// A reader of our own (an exact path for mantissas of up to 15 digits, this
// call for the rest) took 141 instructions for an amount such as "-41427.73"
// where this takes 241 (callgrind, corvane-line-bench). The usual amounts of
// a list never come here (ListRate reads them a word at a time), so on a
// 4 MiB sales list from corvane-listgen, where one invoice in fifty is
// negative, the conversion took 1001 instructions a line against 998: too
// little for a second reader.
double ReadLeadingDouble(const char* pText, std::size_t nLength) {
    const char* p = pText;
    const char* end = pText + nLength;
    const bool bNegative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const bool bDigitFirst =
        p < end && (IsDecimalDigit(*p) || (*p == '.' && p + 1 < end && IsDecimalDigit(p[1])));
    if (!bDigitFirst) return 0.0;
    double value = 0.0;
    const std::from_chars_result result =
        std::from_chars(bNegative ? p - 1 : p, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = DecimalMagnitude(p, result.ptr) > 0 ? HUGE_VAL : 0.0;
        if (bNegative) value = -value;
    }
    return value;
}
