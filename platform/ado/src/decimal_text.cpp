#include "decimal_text.h"

#include <algorithm>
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
// point, written at once.
Decimal Assemble(bool negative, std::string_view whole, std::string_view fraction) {
    std::size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string_view::npos ? std::string_view("0") : whole.substr(firstNonZero);
    bool isZero = whole == "0" && fraction.find_first_not_of('0') == std::string_view::npos;
    Decimal result;
    result.text.reserve(1 + whole.size() + 1 + fraction.size());
    if (negative && !isZero) result.text += '-';
    result.text += whole;
    if (!fraction.empty()) {
        result.text += '.';
        result.text += fraction;
    }
    return result;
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
    std::size_t wholeStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    const std::string_view wholeDigits = text.substr(wholeStart, i - wholeStart);
    std::string_view fractionDigits;
    if (i < text.size() && text[i] == '.') {
        std::size_t fractionStart = ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        fractionDigits = text.substr(fractionStart, i - fractionStart);
    }
    if (wholeDigits.empty() && fractionDigits.empty()) return std::nullopt;
    // The usual number read from a database, without an exponent.
    if (i == text.size()) return Assemble(negative, wholeDigits, fractionDigits);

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
    std::string whole(wholeDigits), fraction(fractionDigits);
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

namespace {

// The decimal text of magnitude / 10^places, negative when asked and not zero,
// with `padding` zeros more after the point.
Decimal FromScaledMagnitude(bool negative, std::uint64_t magnitude, std::size_t places, std::size_t padding) {
    // Written backwards from the last digit into a buffer that holds the usual
    // number (at most 20 digits, a point, a "0" before it, a sign, and a few
    // places or zeros more); a longer one is written into a string of its own.
    const std::size_t most = 1 + 1 + 1 + (places > 20 ? places : 20) + padding;
    char buffer[48];
    std::string longer;
    char* start = buffer;
    if (most > sizeof buffer) {
        longer.resize(most);
        start = longer.data();
    }
    char* out = start + most;
    out -= padding;
    std::fill_n(out, padding, '0');
    std::uint64_t rest = magnitude;
    for (std::size_t k = 0; k < places; ++k) {
        *--out = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (places + padding > 0) *--out = '.';
    do {
        *--out = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative && magnitude != 0) *--out = '-';
    return Decimal{std::string(out, start + most)};
}

std::uint64_t Magnitude(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

}  // namespace

Decimal DecimalFromInteger(std::int64_t value, int scale) {
    return FromScaledMagnitude(value<0, Magnitude(value), 0, scale> 0 ? static_cast<std::size_t>(scale) : 0);
}

namespace {

constexpr std::int64_t kPowersOfTen[] = {1,
                                         10,
                                         100,
                                         1000,
                                         10000,
                                         100000,
                                         1000000,
                                         10000000,
                                         100000000,
                                         1000000000,
                                         10000000000,
                                         100000000000,
                                         1000000000000,
                                         10000000000000,
                                         100000000000000,
                                         1000000000000000,
                                         10000000000000000,
                                         100000000000000000,
                                         1000000000000000000};
// Doubles are scaled to at most this many places without going through text.
constexpr int kMaxDoubleScale = 12;

}  // namespace

std::optional<ScaledNumber> ScaledFromDouble(double value, int scale) {
    // The value scaled to whole units of its last place is within a quarter of
    // an integer. Below 10^15 the double is off the decimal it stands for by
    // less than a quarter unit, so that integer is the decimal's own rounding.
    if (scale < 0 || scale > kMaxDoubleScale || !std::isfinite(value)) return std::nullopt;
    double scaled = value * static_cast<double>(kPowersOfTen[scale]);
    if (!(std::fabs(scaled) < 1e15)) return std::nullopt;
    double whole = std::nearbyint(scaled);
    if (!(std::fabs(scaled - whole) <= 0.25)) return std::nullopt;
    return ScaledNumber{static_cast<std::int64_t>(whole), scale};
}

std::optional<ScaledNumber> ScaledFromInteger(std::int64_t value, int scale) {
    if (scale < 0) scale = 0;
    if (scale >= static_cast<int>(std::size(kPowersOfTen))) return std::nullopt;
    const std::int64_t unit = kPowersOfTen[scale];
    if (value > INT64_MAX / unit || value < -(INT64_MAX / unit)) return std::nullopt;
    return ScaledNumber{value * unit, scale};
}

ScaledDecimal ScaledFromNumber(const ScaledNumber& number) {
    return ScaledDecimal{Magnitude(number.units), number.scale, number.units < 0};
}

Decimal DecimalFromScaled(const ScaledNumber& number) {
    return FromScaledMagnitude(number.units < 0, Magnitude(number.units),
                               static_cast<std::size_t>(number.scale), 0);
}

std::optional<Decimal> DecimalOf(const Value& value) {
    if (const Decimal* text = std::get_if<Decimal>(&value)) return *text;
    if (const ScaledNumber* number = std::get_if<ScaledNumber>(&value)) return DecimalFromScaled(*number);
    return std::nullopt;
}

std::optional<Decimal> DecimalFromDouble(double value, int scale) {
    if (!std::isfinite(value)) return std::nullopt;
    if (std::optional<ScaledNumber> quick = ScaledFromDouble(value, scale)) return DecimalFromScaled(*quick);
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

namespace {

constexpr std::size_t kMaxDecimalDigits = 29;
constexpr int kMaxDecimalScale = 28;

}  // namespace

std::optional<ScaledDecimal> ScaledFromDecimal(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    // The usual case in one pass: at most 19 digits fit a 64-bit mantissa and
    // never need a trailing zero dropped (19 < 29 digits, 19 < 28 places).
    if (text.size() - negative <= 19 + 1) {
        std::uint64_t mantissa = 0;
        int scale = 0;
        bool inFraction = false;
        for (std::size_t i = negative; i < text.size(); ++i) {
            char c = text[i];
            if (c == '.') {
                inFraction = true;
            } else {
                mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
                scale += inFraction;
            }
        }
        if (text.size() - negative - inFraction <= 19)
            return ScaledDecimal{mantissa, scale, negative && mantissa != 0};
    }
    // The digits in order, without the point: how many, how many of them lead
    // with zeros, how many of them trail with zeros, and how many are after the point.
    std::size_t count = 0, leading = 0, trailing = 0;
    int scale = 0;
    bool inFraction = false;
    for (char c : text) {
        if (c == '.') {
            inFraction = true;
        } else if (c >= '0' && c <= '9') {
            if (c == '0' && leading == count) ++leading;
            trailing = c == '0' ? trailing + 1 : 0;
            ++count;
            if (inFraction) ++scale;
        }
    }
    std::size_t significant = count - leading;  // the digits after dropping the leading zeros
    if (trailing > significant) trailing = significant;
    // Drop trailing zeros of the fraction while the number is too long or too fine.
    std::size_t dropped = 0;
    while ((scale > kMaxDecimalScale || significant - dropped > kMaxDecimalDigits) && scale > 0 &&
           dropped < trailing) {
        ++dropped;
        --scale;
    }
    if (scale > kMaxDecimalScale || significant - dropped > kMaxDecimalDigits) return std::nullopt;
    const ScaledDecimal::Mantissa limit = ScaledDecimal::Mantissa{1} << 96;
    ScaledDecimal::Mantissa mantissa = 0;
    std::size_t index = 0;  // of the digit among all digits
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        if (index >= leading && index < count - dropped)
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        ++index;
    }
    if (mantissa >= limit) return std::nullopt;
    return ScaledDecimal{mantissa, scale, negative && mantissa != 0};
}

}  // namespace corvane::ado
