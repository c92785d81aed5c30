// The texts the bridge reads from and writes into the ledger: the invoice id
// in a statement, trimmed column texts, quoted literals, and the tax card's
// invoice number and type code in the form the ledger keeps them.
//
// Texts are UTF-16, as a BSTR holds them; nothing here touches a database or
// the tax-card control, so every rule can be checked on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bridge {

// The invoice id as a statement names it: decimal digits, a leading minus sign
// when negative, no leading zeros, no blanks, no quotes.
std::u16string IdText(std::int32_t sbvid);

// A ledger text without its leading and trailing blanks. Only U+0020 counts as
// a blank: tabs, line breaks and ideographic spaces are kept.
std::u16string_view TrimBlanks(std::u16string_view text);

// A text literal for a ledger statement: the value between single quotes,
// every quote inside it doubled, so that the database stores exactly the value
// and nothing in it can end the literal early. No value when the text holds a
// NUL character, which no statement can carry.
std::optional<std::u16string> QuotedLiteral(std::u16string_view value);

// The number a stored invoice number begins with, read the way the ledger's
// numbers have always been read back: blanks, tabs and line feeds are skipped
// wherever they stand; then an optional sign, decimal digits with at most one
// decimal point, and an optional exponent (E or e, optional sign, digits) are
// taken, and reading stops at the first other character. A text that does not
// begin with a number reads as 0. Independent of the locale: the decimal point
// is always ".". No value when the number is too large for a double.
std::optional<double> LeadingNumber(std::u16string_view text);

// The tax card's invoice number as the ledger stores it: its plain decimal
// digits, filled on the left with "0" to exactly eight characters. No value
// when the number cannot be stored so: more than eight digits, negative, not
// a whole number, or not a number at all.
std::optional<std::u16string> LedgerInvoiceNumber(double number);

// The tax card's invoice type code as the ledger keeps it: its first ten
// characters, all of it when shorter. A character outside the Basic
// Multilingual Plane (a surrogate pair) counts as one and is never split.
std::u16string_view LedgerTypeCode(std::u16string_view typeCode);

}  // namespace bridge
