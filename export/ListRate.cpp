#include "ListRate.h"

#include <charconv>
#include <cmath>

#include "NumberText.h"

double ListRate(const char* pAmount, std::size_t nAmount, const char* pTax, std::size_t nTax) {
    const double amount = ReadLeadingDouble(pAmount, nAmount);
    const double tax = ReadLeadingDouble(pTax, nTax);
    if (std::fabs(amount) > 0.005) {
        const double r = tax / amount;
        if (r >= 0.005 && r <= 1.005) return r;  // false for NaN
    }
    return 0.0;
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
            szText[0] = static_cast<char>('0' + n / 100);
            szText[1] = '.';
            szText[2] = static_cast<char>('0' + n / 10 % 10);
            szText[3] = static_cast<char>('0' + n % 10);
            szText[4] = '\0';
            return 4;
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
