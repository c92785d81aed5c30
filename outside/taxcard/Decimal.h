// Exact decimal numbers for the tax card's arithmetic: quantities, prices,
// amounts, tax and rates are checked against each other without binary
// rounding, so that a tolerance of one fen means exactly one fen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace taxcard {

class Decimal {
public:
    Decimal() = default;

    // "[+-]digits[.digits]" (at least one digit, no blanks, no exponent), at most
    // kMaxDigits significant digits; nullopt for anything else.
    static std::optional<Decimal> Parse(std::string_view text);
    // units / 10^scale, e.g. FromUnits(6, 2) is 0.06.
    static Decimal FromUnits(long long units, int scale);

    // Exact results; nullopt when one would need more than kMaxDigits digits.
    friend std::optional<Decimal> Add(const Decimal& a, const Decimal& b);
    friend std::optional<Decimal> Subtract(const Decimal& a, const Decimal& b);
    friend std::optional<Decimal> Multiply(const Decimal& a, const Decimal& b);
    // Divides by 10^power exactly (a percentage into a fraction: power 2).
    Decimal ShiftedRight(int power) const;

    // Orders by value: 1.50 equals 1.5.
    friend int Compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return Compare(a, b) == 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return Compare(a, b) < 0; }
    friend bool operator<=(const Decimal& a, const Decimal& b) { return Compare(a, b) <= 0; }
    friend bool operator>(const Decimal& a, const Decimal& b) { return Compare(a, b) > 0; }

    Decimal Abs() const;
    bool IsNegative() const { return units_ < 0; }
    bool IsZero() const { return units_ == 0; }
    // Digits after the point once trailing zeros are dropped (1.50 has 1).
    int SignificantScale() const;

    // Plain decimal text with at least minScale digits after the point and no
    // trailing zeros beyond them: ToText(2) of 0.13 is "0.13", of 0.015 "0.015",
    // of 1000 "1000.00".
    std::string ToText(int minScale = 0) const;

    static constexpr int kMaxDigits = 36;

private:
    Decimal(__int128 units, int scale) : units_(units), scale_(scale) {}
    // This number written with the given (larger or equal) scale, if it fits.
    std::optional<__int128> UnitsAt(int scale) const;

    __int128 units_ = 0;  // the value is units_ / 10^scale_
    int scale_ = 0;
};

}  // namespace taxcard
