// A second, deliberately plain implementation of the conversions, for
// the fuzz targets to compare the export library against: the C library's
// own scanning and printing ("%15s%23s..." with sscanf, strtol, strtod,
// "%.2f" with snprintf) on whole strings, with none of the library's fast
// paths. Where the conversions leave a choice open, it makes the same choice:
// a date token without a 32-bit number stays as it is, and only decimal
// numbers count (no hexadecimal, "inf" or "nan").
#pragma once

#include <string>
#include <vector>

namespace corvane::reference {

// The lines of a list read in text mode: split at LF, a CR right before the
// LF dropped; a last line without LF is a line.
std::vector<std::string> TextLines(const std::string& bytes);

// The nine tokens of a line (up to its first NUL), or an empty vector.
std::vector<std::string> ScanLine(const std::string& line);

// The list date rule.
std::string NormalizeDate(const std::string& token);

// The rate of a sales row, printed with two decimals.
std::string RateText(const std::string& amount, const std::string& tax);

// The whole declaration file, CR LF line ends and all.
std::string SalesDeclaration(const std::string& list);
std::string PurchaseDeclaration(const std::string& list);

// The comma text of a tax-card database: the seven texts of a line (commas
// read as blanks, "%s" seven times, up to its first NUL) and its flag, "1"
// when the integer after them is below zero, else "0"; an empty vector when
// the line does not give eight fields or a text is longer than its room.
std::vector<std::string> ScanCommaLine(const std::string& line);

// The dashed date rule ("%d-%d-%d", the year completed, "%04d%02d%02d").
std::string NormalizeDashedDate(const std::string& field);

// The sales declaration of a comma text, with the invoice dates from start
// to end, CR LF line ends and all. A line whose completed date is longer
// than its field's 23 bytes is dropped.
std::string TaxDbDeclaration(const std::string& text, const std::string& start, const std::string& end);

}  // namespace corvane::reference
