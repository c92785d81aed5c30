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
    // Correctly rounded like printf, and never a comma for the point. A rate
    // is 0 or within [0.005, 1.005], so the text is four bytes; the buffer
    // holds any double all the same.
    std::to_chars_result result =
        std::to_chars(szText, szText + RATE_TEXT_SIZE - 1, rate, std::chars_format::fixed, 2);
    if (result.ec != std::errc()) {
        szText[0] = '\0';
        return 0;
    }
    *result.ptr = '\0';
    return static_cast<int>(result.ptr - szText);
}
