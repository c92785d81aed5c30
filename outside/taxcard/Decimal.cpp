/*
 * Holds a value as 128-bit units and a scale, value = units / 10^scale, with magnitudes kept below
 * kLimit. Parse counts significant digits as it reads; Add, Subtract and Compare bring both
 * operands to the larger scale through UnitsAt, which refuses a rescaling past kLimit, and
 * Multiply adds the scales. A result that would not fit comes back as nullopt instead of wrapping.
 */
#include "Decimal.h"

#include <algorithm>

namespace taxcard {
namespace {

// 10^36 < 2^127: every number of kMaxDigits digits fits the 128-bit units.
constexpr __int128 Pow10(int power) {
    __int128 value = 1;
    for (int i = 0; i < power; ++i) value *= 10;
    return value;
}
// kLimit is 10^36; Fits keeps magnitudes strictly below it, so at most 36 digits.
const __int128 kLimit = Pow10(Decimal::kMaxDigits);

bool Fits(__int128 units) { return units < kLimit && units > -kLimit; }

}  // namespace

std::optional<Decimal> Decimal::Parse(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    __int128 units = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        if (units != 0 || c != '0') ++digits;  // leading zeros are not significant
        if (digits > kMaxDigits) return std::nullopt;
        units = units * 10 + (c - '0');
        if (point) ++scale;
    }
    // After the sign, the text must hold more than a point: "", "." and "-" are refused, while
    // "5." and ".5" are accepted.
    const bool anyDigit = text.size() > (point ? 1u : 0u);
    if (!anyDigit || scale > kMaxDigits) return std::nullopt;
    return Decimal(negative ? -units : units, scale);
}

Decimal Decimal::FromUnits(long long units, int scale) { return Decimal(units, scale); }

std::optional<__int128> Decimal::UnitsAt(int scale) const {
    if (scale > kMaxDigits) return std::nullopt;
    __int128 units = units_;
    // Each step multiplies by 10 and checks Fits, so 1.5 (15, scale 1) at scale 3 is 1500; a scale
    // below the current one leaves the units unchanged.
    for (int s = scale_; s < scale; ++s) {
        units *= 10;
        if (!Fits(units)) return std::nullopt;
    }
    return units;
}

std::optional<Decimal> Add(const Decimal& a, const Decimal& b) {
    const int scale = std::max(a.scale_, b.scale_);
    auto x = a.UnitsAt(scale), y = b.UnitsAt(scale);
    if (!x || !y || !Fits(*x + *y)) return std::nullopt;
    return Decimal(*x + *y, scale);
}

std::optional<Decimal> Subtract(const Decimal& a, const Decimal& b) {
    return Add(a, Decimal(-b.units_, b.scale_));
}

std::optional<Decimal> Multiply(const Decimal& a, const Decimal& b) {
    __int128 product = 0;
    if (__builtin_mul_overflow(a.units_, b.units_, &product) || !Fits(product)) return std::nullopt;
    // 0.5 times 0.25 gives units 125 at scale 3, that is 0.125.
    if (a.scale_ + b.scale_ > Decimal::kMaxDigits) return std::nullopt;
    return Decimal(product, a.scale_ + b.scale_);
}

Decimal Decimal::ShiftedRight(int power) const { return Decimal(units_, scale_ + power); }

int Compare(const Decimal& a, const Decimal& b) {
    // Compare the signs first; equal signs compare at a common scale, and a
    // value too large to rescale is larger in magnitude than the other.
    const int sa = (a.units_ > 0) - (a.units_ < 0), sb = (b.units_ > 0) - (b.units_ < 0);
    if (sa != sb) return sa < sb ? -1 : 1;
    const int scale = std::max(a.scale_, b.scale_);
    auto x = a.UnitsAt(scale), y = b.UnitsAt(scale);
    if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
    const bool aLarger = !x;
    // Only one rescale failed, so that number has more digits at the common scale: it is larger
    // when both are positive and smaller when both are negative.
    return (aLarger == (sa > 0)) ? 1 : -1;
}

Decimal Decimal::Abs() const { return Decimal(units_ < 0 ? -units_ : units_, scale_); }

int Decimal::SignificantScale() const {
    __int128 units = units_;
    int scale = scale_;
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    return scale;
}

std::string Decimal::ToText(int minScale) const {
    // Written from the units at their own scale; the point and the zeros are
    // placed as text, so no rescaling can overflow.
    __int128 units = units_ < 0 ? -units_ : units_;
    std::string digits;
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(units % 10)));
        units /= 10;
    } while (units != 0);
    while (static_cast<int>(digits.size()) <= scale_) digits.push_back('0');
    std::reverse(digits.begin(), digits.end());
    const int keep = std::max(SignificantScale(), minScale);
    // The digits dropped here are trailing zeros, since keep is at least SignificantScale: 1.500
    // with minScale 0 becomes "1.5".
    if (keep < scale_) digits.resize(digits.size() - static_cast<std::size_t>(scale_ - keep));
    if (keep > 0) {
        digits.insert(digits.end() - std::min(keep, scale_), '.');
        // 1000 at scale 0 with minScale 2: keep is 2, the point goes at the end and "00" is
        // appended, giving "1000.00".
        if (keep > scale_) digits.append(static_cast<std::size_t>(keep - scale_), '0');
    }
    if (units_ < 0) digits.insert(digits.begin(), '-');
    return digits;
}

}  // namespace taxcard
