// Exact numbers as decimal text: parsing, rounding to a scale, and recovering
// the decimal a database stored as a binary double.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "values.h"

namespace corvane::ado {

// Reads "[+-]digits[.digits][(e|E)[+-]digits]" (digits may be missing on one
// side of the point, not on both) into the canonical form of Decimal. Fraction
// digits are kept as written, trailing zeros included. Anything else, and
// exponents that would move the point more than a few hundred places, give
// nullopt.
std::optional<Decimal> ParseDecimal(std::string_view text);

// Rounds half away from zero to exactly `scale` fraction digits (padding with
// zeros when the value has fewer).
Decimal RoundDecimal(const Decimal& value, int scale);

// The integer with `scale` zero fraction digits.
Decimal DecimalFromInteger(std::int64_t value, int scale);

// A binary double stands for the decimal of at most 15 significant digits that
// it was made from (SQLite keeps exact numbers that way). The result is that
// decimal, rounded to `scale` fraction digits, or with trailing fraction zeros
// dropped when scale is negative. Infinities and NaN give nullopt.
std::optional<Decimal> DecimalFromDouble(double value, int scale);

// The same number as ScaledNumber, where that is quick and sure: a double that
// is, scaled to `scale` (0 to 12) places, within a quarter of a whole number
// below 10^15 (see DecimalFromDouble), and an integer whose count of units
// fits 64 bits at `scale` (0 to 18; a negative scale counts as 0). Nullopt
// otherwise: DecimalFromDouble and DecimalFromInteger give those.
std::optional<ScaledNumber> ScaledFromDouble(double value, int scale);
std::optional<ScaledNumber> ScaledFromInteger(std::int64_t value, int scale);

// The canonical text of a ScaledNumber: exactly `scale` places.
Decimal DecimalFromScaled(const ScaledNumber& number);

// An exact number value, in either form, as its canonical text; nullopt for
// a value of any other kind.
std::optional<Decimal> DecimalOf(const Value& value);

// An exact number as automation's DECIMAL holds it: a mantissa below 2^96,
// the places after the point (0 to 28), and the sign (never on zero).
struct ScaledDecimal {
    __extension__ typedef unsigned __int128 Mantissa;
    Mantissa mantissa = 0;
    int scale = 0;
    bool negative = false;
};

// A ScaledNumber as a ScaledDecimal (it always fits: 64 bits, 18 places).
ScaledDecimal ScaledFromNumber(const ScaledNumber& number);

// A canonical decimal text (see Decimal) as a ScaledDecimal, read in place,
// with every digit: trailing zeros of the fraction are dropped only where the
// number would be too long (29 digits) or too fine (28 places) otherwise.
// Nullopt when it still does not fit.
std::optional<ScaledDecimal> ScaledFromDecimal(std::string_view text);

}  // namespace corvane::ado
