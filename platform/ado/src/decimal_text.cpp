#include "decimal_text.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

namespace corvane::ado {
namespace {

// No exponent in any real-world ledger value comes near this; it bounds the
// zeros a hostile text such as "1e999999999" could make us write.
constexpr int kMaxExponent = 400;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Builds the canonical text from a sign and the digits on either side of the
// point.
Decimal Assemble(bool negative, std::string whole, std::string fraction) {
    std::size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    bool isZero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string text = negative && !isZero ? "-" : "";
    text += whole;
    if (!fraction.empty()) text += "." + fraction;
    return Decimal{text};
}

struct Parts {
    bool negative;
    std::string whole;
    std::string fraction;
};

Parts Split(const Decimal& value) {
    std::string_view text = value.text;
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    std::size_t point = text.find('.');
    if (point == std::string_view::npos) return {negative, std::string(text), {}};
    return {negative, std::string(text.substr(0, point)), std::string(text.substr(point + 1))};
}

}  // namespace

std::optional<Decimal> ParseDecimal(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string whole, fraction;
    while (i < text.size() && IsDigit(text[i])) whole += text[i++];
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) fraction += text[i++];
    }
    if (whole.empty() && fraction.empty()) return std::nullopt;

    int exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        if (i == text.size() || !IsDigit(text[i])) return std::nullopt;
        while (i < text.size() && IsDigit(text[i])) {
            exponent = exponent * 10 + (text[i++] - '0');
            if (exponent > kMaxExponent) return std::nullopt;
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;

    // Move the point by the exponent, filling with zeros where digits run out.
    if (exponent > 0) {
        std::size_t moved = std::min<std::size_t>(exponent, fraction.size());
        whole += fraction.substr(0, moved);
        fraction.erase(0, moved);
        whole.append(exponent - moved, '0');
    } else if (exponent < 0) {
        std::size_t shift = -exponent;
        if (whole.size() < shift) whole.insert(0, shift - whole.size(), '0');
        fraction.insert(0, whole.substr(whole.size() - shift));
        whole.erase(whole.size() - shift);
    }
    return Assemble(negative, whole, fraction);
}

Decimal RoundDecimal(const Decimal& value, int scale) {
    if (scale < 0) scale = 0;
    Parts parts = Split(value);
    std::size_t keep = static_cast<std::size_t>(scale);
    if (parts.fraction.size() <= keep) {
        parts.fraction.append(keep - parts.fraction.size(), '0');
        return Assemble(parts.negative, parts.whole, parts.fraction);
    }
    bool roundUp = parts.fraction[keep] >= '5';
    std::string digits = parts.whole + parts.fraction.substr(0, keep);
    if (roundUp) {
        std::size_t pos = digits.size();
        while (pos > 0 && digits[pos - 1] == '9') digits[--pos] = '0';
        if (pos == 0) {
            digits.insert(0, "1");
        } else {
            ++digits[pos - 1];
        }
    }
    std::size_t wholeLength = digits.size() - keep;
    return Assemble(parts.negative, digits.substr(0, wholeLength), digits.substr(wholeLength));
}

Decimal DecimalFromInteger(std::int64_t value, int scale) {
    bool negative = value < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return Assemble(negative, std::to_string(magnitude), std::string(scale > 0 ? scale : 0, '0'));
}

namespace {

// The decimal text of mantissa / 10^places.
Decimal FromScaledInteger(std::int64_t mantissa, std::size_t places) {
    bool negative = mantissa < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(mantissa) : static_cast<std::uint64_t>(mantissa);
    std::string digits = std::to_string(magnitude);
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    return Assemble(negative, digits.substr(0, digits.size() - places),
                    digits.substr(digits.size() - places));
}

}  // namespace

std::optional<Decimal> DecimalFromDouble(double value, int scale) {
    if (!std::isfinite(value)) return std::nullopt;
    // The usual case without going through text: the value scaled to whole
    // units of its last place is within a quarter of an integer. Below 10^15
    // the double is off the decimal it stands for by less than a quarter unit,
    // so that integer is the decimal's own rounding.
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5, 1e6,
                                              1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    if (scale >= 0 && scale < static_cast<int>(std::size(kPowersOfTen))) {
        double scaled = value * kPowersOfTen[scale];
        if (std::fabs(scaled) < 1e15) {
            double whole = std::nearbyint(scaled);
            if (std::fabs(scaled - whole) <= 0.25)
                return FromScaledInteger(static_cast<std::int64_t>(whole), scale);
        }
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);  // 15 significant digits
    std::optional<Decimal> parsed = ParseDecimal(buffer);
    if (!parsed) return std::nullopt;
    if (scale >= 0) return RoundDecimal(*parsed, scale);
    Parts parts = Split(*parsed);
    std::size_t last = parts.fraction.find_last_not_of('0');
    parts.fraction.erase(last == std::string::npos ? 0 : last + 1);
    return Assemble(parts.negative, parts.whole, parts.fraction);
}

}  // namespace corvane::ado
