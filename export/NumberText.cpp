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

namespace {

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactMantissaMax = std::uint64_t{1} << 53;

}  // namespace

double ReadLeadingDouble(const char* pText, std::size_t nLength) {
    const char* p = pText;
    const char* end = pText + nLength;
    const bool bNegative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const char* pNumber = p;  // from_chars takes no '+', and reads the '-' itself

    // The usual amount: the whole text is digits with at most one point, and
    // at most 15 digits. Mantissa and power of ten are then exact in a
    // double, so the quotient is correctly rounded: the value the full
    // reading below gives.
    {
        const char* q = p;
        std::uint64_t nMantissa = 0;  // wraps past 19 digits, but is used only up to 15
        for (; q < end && IsDigit(*q); ++q) nMantissa = nMantissa * 10 + static_cast<std::uint64_t>(*q - '0');
        std::ptrdiff_t nDigits = q - p;
        std::ptrdiff_t nFraction = 0;
        if (q < end && *q == '.') {
            const char* const pFraction = ++q;
            for (; q < end && IsDigit(*q); ++q)
                nMantissa = nMantissa * 10 + static_cast<std::uint64_t>(*q - '0');
            nFraction = q - pFraction;
            nDigits += nFraction;
        }
        if (q == end && nDigits > 0 && nDigits <= 15) {
            double value = static_cast<double>(nMantissa);
            if (nFraction > 0) value /= kExactPowersOfTen[nFraction];
            return bNegative ? -value : value;
        }
    }

    // Mantissa: digits, optional point, digits. Its digits are gathered for
    // the exact fast path below, and where its first significant digit stands
    // relative to the point is kept for results out of range.
    long nMagnitude = 0;  // the value is about 0.d * 10^nMagnitude
    bool bSeenNonZero = false;
    std::size_t nDigits = 0;
    std::uint64_t nMantissa = 0;
    int nMantissaDigits = 0;  // significant digits gathered in nMantissa
    bool bMantissaExact = true;
    int nFractionDigits = 0;
    auto gather = [&](char c) {
        if (c != '0') bSeenNonZero = true;
        if (!bSeenNonZero) return;
        if (nMantissaDigits < 19) {
            nMantissa = nMantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++nMantissaDigits;
        } else {
            bMantissaExact = false;
        }
    };
    for (; p < end && IsDigit(*p); ++p, ++nDigits) {
        gather(*p);
        if (bSeenNonZero && nMagnitude < 1000000) ++nMagnitude;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && IsDigit(*p); ++p, ++nDigits) {
            if (*p != '0') bSeenNonZero = true;
            if (!bSeenNonZero && nMagnitude > -1000000) --nMagnitude;
            if (bMantissaExact) {
                gather(*p);
                ++nFractionDigits;
            }
        }
    }
    if (nDigits == 0) return 0.0;
    long nExponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool bExpNegative = false;
        if (q < end && (*q == '+' || *q == '-')) bExpNegative = *q++ == '-';
        if (q < end && IsDigit(*q)) {
            for (; q < end && IsDigit(*q); ++q) {
                if (nExponent < 1000000) nExponent = nExponent * 10 + (*q - '0');
            }
            if (bExpNegative) nExponent = -nExponent;
            nMagnitude += nExponent;
            p = q;
        }
    }

    // The exact fast path: a mantissa and a power of ten that a double both
    // holds exactly give a correctly rounded quotient or product, the same
    // value as the full conversion below.
    const long nScale = nExponent - nFractionDigits;
    if (bMantissaExact && nMantissa <= kExactMantissaMax && nScale >= -22 && nScale <= 22) {
        double value = static_cast<double>(nMantissa);
        value = nScale < 0 ? value / kExactPowersOfTen[-nScale] : value * kExactPowersOfTen[nScale];
        return bNegative ? -value : value;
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
