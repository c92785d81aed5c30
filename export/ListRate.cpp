#include "ListRate.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ListScan.h"
#include "NumberText.h"

namespace {

// Eight ASCII digits, the first at the lowest address, as their number;
// the bytes are read as a little-endian word.
inline std::uint64_t ParseEightDigits(std::uint64_t v) {
    v -= 0x3030303030303030;
    v = v * 10 + (v >> 8);  // each pair of digits as a number in the pair's first byte
    return ((v & 0x000000FF000000FF) * (100 + (std::uint64_t{1000000} << 32)) +
            ((v >> 16) & 0x000000FF000000FF) * (1 + (std::uint64_t{10000} << 32))) >>
           32;
}

// The usual amount of a sales list, 1 to 13 digits, a point and two digits,
// read a word at a time from a token followed by LIST_TOKEN_SIZE readable
// bytes: its value in hundredths. false for any other token.
inline bool ReadHundredths(const char* p, std::size_t n, std::uint64_t& nHundredths) {
    if (n < 4 || n > 16 || p[n - 3] != '.') return false;
    const unsigned nTenths = static_cast<unsigned char>(p[n - 2]) - unsigned{'0'};
    const unsigned nUnits = static_cast<unsigned char>(p[n - 1]) - unsigned{'0'};
    constexpr std::uint64_t kZeros = 0x3030303030303030;
    if (n <= 11) {
        // Up to eight digits before the point, the usual: one word, the
        // digits moved to its top end, '0' bytes below them.
        std::uint64_t nWord;
        std::memcpy(&nWord, p, 8);
        const unsigned nShift = static_cast<unsigned>(11 - n) * 8;  // 0 to 56
        nWord = (nWord << nShift) | (kZeros & ((std::uint64_t{1} << nShift) - 1));
        if (!AreEightDigits(nWord) || nTenths > 9 || nUnits > 9) return false;
        nHundredths = ParseEightDigits(nWord) * 100 + nTenths * 10 + nUnits;
        return true;
    }
    // Nine to thirteen: the first 16 bytes of the token as one little-endian
    // number of two words, the digits before the point moved to its top
    // end, with '0' bytes below them: a 16-digit window that ends at the
    // point. In registers, not through memory, where reading back words
    // stored in other pieces is slow; in 64-bit words, which every target has.
    std::uint64_t aWord[2];
    std::memcpy(aWord, p, 16);
    const unsigned nShift = static_cast<unsigned>(19 - n) * 8;  // 24 to 56
    const std::uint64_t nLow = (aWord[1] << nShift) | (aWord[0] >> (64 - nShift));
    const std::uint64_t nHigh = (aWord[0] << nShift) | (kZeros & ((std::uint64_t{1} << nShift) - 1));
    if (!AreEightDigits(nHigh) || !AreEightDigits(nLow) || nTenths > 9 || nUnits > 9) return false;
    nHundredths =
        (ParseEightDigits(nHigh) * 100000000 + ParseEightDigits(nLow)) * 100 + nTenths * 10 + nUnits;
    return true;
}

// An amount of a token in a padded line: hundredths read a word at a time
// are exact like any mantissa of at most 15 digits, so the quotient is the
// correctly rounded value that ReadLeadingDouble gives too.
inline double ReadPaddedAmount(const char* p, std::size_t n) {
    std::uint64_t nHundredths = 0;
    if (ReadHundredths(p, n, nHundredths)) return static_cast<double>(nHundredths) / 100.0;
    return ReadLeadingDouble(p, n);
}

// A rate of n hundredths (0 to 999) as "%.2f" prints it; answers the length.
int PutHundredths(unsigned n, char (&szText)[RATE_TEXT_SIZE]) {
    szText[0] = static_cast<char>('0' + n / 100);
    szText[1] = '.';
    szText[2] = static_cast<char>('0' + n / 10 % 10);
    szText[3] = static_cast<char>('0' + n % 10);
    szText[4] = '\0';
    return 4;
}

// The rate's bounds are tested on doubles rounded at every step, as on every
// target the library is built for (SSE2 on i686: its toolchain says so). With
// excess precision a quotient near 0.005 or 1.005 could land on the other
// side of the bound than elsewhere.
static_assert(FLT_EVAL_METHOD == 0, "the rate needs doubles without excess precision");

double RateOf(double amount, double tax) {
    if (std::fabs(amount) > 0.005) {
        const double r = tax / amount;
        if (r >= 0.005 && r <= 1.005) return r;  // false for NaN
    }
    return 0.0;
}

}  // namespace

double ListRatePadded(const char* pAmount, std::size_t nAmount, const char* pTax, std::size_t nTax) {
    return RateOf(ReadPaddedAmount(pAmount, nAmount), ReadPaddedAmount(pTax, nTax));
}

double ListRate(const char* pAmount, std::size_t nAmount, const char* pTax, std::size_t nTax) {
    return RateOf(ReadLeadingDouble(pAmount, nAmount), ReadLeadingDouble(pTax, nTax));
}

int FormatListRatePadded(const char* pAmount, std::size_t nAmount, const char* pTax, std::size_t nTax,
                         char (&szText)[RATE_TEXT_SIZE]) {
    // Both amounts in hundredths A and T, as the usual ones are: the rate
    // in hundredths is 100 T / A, to the nearest whole in integers. Below
    // 2^40, a quotient that is not exactly halfway between two wholes lies
    // at least 1 / (2 A) from halfway (the bounds of [0.5, 100.5] are such
    // halfway points too), far more than the few units in the last place by
    // which the division in doubles can be off: the answer is the one
    // FormatRate gives for ListRatePadded. Halfway cases (the binary value
    // decides) and other amounts take that way.
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 40;
    std::uint64_t nAmountHundredths = 0;
    std::uint64_t nTaxHundredths = 0;
    if (ReadHundredths(pAmount, nAmount, nAmountHundredths) && ReadHundredths(pTax, nTax, nTaxHundredths) &&
        nAmountHundredths > 0 && nAmountHundredths < kLimit && nTaxHundredths < kLimit) {
        const std::uint64_t nScaled = 100 * nTaxHundredths;
        const std::uint64_t nQuotient = nScaled / nAmountHundredths;
        const std::uint64_t nTwiceRest = 2 * (nScaled % nAmountHundredths);
        if (nTwiceRest != nAmountHundredths) {
            std::uint64_t n = nQuotient + (nTwiceRest > nAmountHundredths ? 1 : 0);
            if (n < 1 || n > 100) n = 0;  // tax / amount outside [0.005, 1.005]: the rate 0
            return PutHundredths(static_cast<unsigned>(n), szText);
        }
    }
    return FormatRate(ListRatePadded(pAmount, nAmount, pTax, nTax), szText);
}

int FormatRate(double rate, char (&szText)[RATE_TEXT_SIZE]) {
    // The fast path for a rate (0, or within [0.005, 1.005]): the hundredths
    // rounded to nearest. rate * 100 is off the exact value by far less than
    // 1e-9, so where its fraction is not that close to one half the rounding
    // is certain; the rest goes to the exact conversion below.
    if (rate >= 0.0 && rate < 9.99) {
        const double hundredths = rate * 100.0;
        const double whole = std::floor(hundredths);
        const double fraction = hundredths - whole;
        if (std::fabs(fraction - 0.5) > 1e-9) {
            const int n = static_cast<int>(whole) + (fraction > 0.5 ? 1 : 0);
            return PutHundredths(static_cast<unsigned>(n), szText);
        }
    }
    // Correctly rounded like printf (ties to even on the exact binary value),
    // and never a comma for the point whatever the locale.
    std::to_chars_result result =
        std::to_chars(szText, szText + RATE_TEXT_SIZE - 1, rate, std::chars_format::fixed, 2);
    if (result.ec != std::errc()) {
        szText[0] = '\0';
        return 0;
    }
    *result.ptr = '\0';
    return static_cast<int>(result.ptr - szText);
}
