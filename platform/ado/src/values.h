// The values a provider hands up: one per column of the current row, typed by
// what the database declared for the column.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace corvane::ado {

// What a column holds, as the database declares it. Untyped columns (SQLite
// expressions without a declared type) are typed row by row by their values.
enum class ColumnKind { Integer, BigInteger, Decimal, Real, Text, Boolean, DateTime, Untyped };

struct Column {
    std::string name;  // as the database reports it (PostgreSQL folds unquoted names to lower case)
    ColumnKind kind = ColumnKind::Untyped;
};

// An exact number kept as its decimal text, so that no digit is lost on the
// way up: an optional "-", one or more digits, optionally "." and more digits.
// Never an exponent, never a "+", no leading zeros before the point but one.
struct Decimal {
    std::string text;
    bool operator==(const Decimal&) const = default;
};

// An exact number as a whole count of units of its last place: `units` /
// 10^`scale`, with `scale` (0 to 18) places after the point, trailing zeros
// included. What a provider hands up when it has the number in binary (SQLite's
// stored numbers), without a trip through text; Decimal holds the rest.
struct ScaledNumber {
    std::int64_t units = 0;
    int scale = 0;
    bool operator==(const ScaledNumber&) const = default;
};

// A calendar date, "YYYY-MM-DD", or a date and time of day,
// "YYYY-MM-DD HH:MM:SS" with an optional fraction of a second.
struct DateTime {
    std::string text;
    bool operator==(const DateTime&) const = default;
};

// One value. std::monostate is the database's Null; text is UTF-8.
using Value =
    std::variant<std::monostate, std::int64_t, Decimal, double, std::string, bool, DateTime, ScaledNumber>;

inline bool IsNull(const Value& value) { return std::holds_alternative<std::monostate>(value); }

}  // namespace corvane::ado
