#include "decimal_text.h"

#include <cmath>
#include <cstdio>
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
    return RoundDecimal(Decimal{std::to_string(value)}, scale);
}

std::optional<Decimal> DecimalFromDouble(double value, int scale) {
    if (!std::isfinite(value)) return std::nullopt;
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
