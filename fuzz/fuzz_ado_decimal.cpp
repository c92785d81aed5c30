// Exact numbers of the ADO layer: a database's decimal text (PostgreSQL's
// numerics, SQLite texts in numeric columns) and SQLite's stored doubles and
// integers, each checked against a plain route through text.
//
// - ParseDecimal gives a canonical text that reads back as itself.
// - ScaledFromDecimal of a canonical text holds exactly its digits (a plain
//   digit-by-digit reading into 128 bits), when it fits a DECIMAL.
// - ScaledFromDouble, where it answers, gives what the text route of
//   DecimalFromDouble gives: the double's 15 significant digits ("%.14e")
//   rounded half away from zero to the scale.
// - ScaledFromInteger, where it answers, gives DecimalFromInteger's text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decimal_text.h"

namespace {

using corvane::ado::Decimal;
using corvane::ado::ScaledDecimal;
using corvane::ado::ScaledNumber;

void Check(bool condition) {
    if (!condition) std::abort();
}

// The digits of a canonical text, read plainly: the mantissa without the
// point, the places after it, and whether it fits (at most 29 significant
// digits, 28 places, below 2^96); nothing is dropped.
struct PlainReading {
    ScaledDecimal::Mantissa mantissa = 0;
    int scale = 0;
    bool fits = true;
};

PlainReading ReadPlainly(const std::string& text) {
    PlainReading reading;
    bool inFraction = false;
    int significant = 0;
    for (char c : text) {
        if (c == '.') {
            inFraction = true;
            continue;
        }
        if (c < '0' || c > '9') continue;
        if (significant > 0 || c != '0') ++significant;
        if (significant > 29) reading.fits = false;
        if (reading.fits) reading.mantissa = reading.mantissa * 10 + static_cast<unsigned>(c - '0');
        if (inFraction) ++reading.scale;
    }
    if (reading.scale > 28 || reading.mantissa >= (ScaledDecimal::Mantissa{1} << 96)) reading.fits = false;
    return reading;
}

void CheckText(const std::string& text) {
    std::optional<Decimal> parsed = corvane::ado::ParseDecimal(text);
    if (!parsed) return;
    std::optional<Decimal> again = corvane::ado::ParseDecimal(parsed->text);
    Check(again && again->text == parsed->text);

    const PlainReading plain = ReadPlainly(parsed->text);
    std::optional<ScaledDecimal> scaled = corvane::ado::ScaledFromDecimal(parsed->text);
    if (plain.fits) {
        // Every digit, trailing zeros included.
        Check(scaled && scaled->mantissa == plain.mantissa && scaled->scale == plain.scale);
        Check(scaled->negative == (parsed->text[0] == '-'));
    } else if (scaled) {
        // Only trailing zeros of the fraction may have been dropped.
        Check(scaled->scale < plain.scale && scaled->scale <= 28);
    }
}

void CheckDouble(double value, int scale) {
    std::optional<ScaledNumber> quick = corvane::ado::ScaledFromDouble(value, scale);
    if (!quick) return;
    Check(quick->scale == scale);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    std::optional<Decimal> digits = corvane::ado::ParseDecimal(buffer);
    Check(digits.has_value());
    const Decimal expected = corvane::ado::RoundDecimal(*digits, scale);
    Check(corvane::ado::DecimalFromScaled(*quick).text == expected.text);
    Check(corvane::ado::DecimalFromDouble(value, scale)->text == expected.text);
}

void CheckInteger(std::int64_t value, int scale) {
    std::optional<ScaledNumber> quick = corvane::ado::ScaledFromInteger(value, scale);
    if (!quick) return;
    Check(corvane::ado::DecimalFromScaled(*quick).text ==
          corvane::ado::DecimalFromInteger(value, scale).text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckText(std::string(reinterpret_cast<const char*>(data), size));
    if (size >= 9) {
        double value;
        std::int64_t integer;
        std::memcpy(&value, data, sizeof value);
        std::memcpy(&integer, data, sizeof integer);
        const int scale =
            static_cast<int>(data[8] % 24) - 2;  // -2 to 21: inside and outside the quick ranges
        CheckDouble(value, scale);
        CheckInteger(integer, scale);
        // Prices and amounts as a ledger has them: a whole number of the last place.
        const double price = static_cast<double>(integer % 100000000000000) / 1e6;
        CheckDouble(price, 6);
        CheckDouble(price, 2);
    }
    return 0;
}
