/*
 * Gives a plain second version of the list conversions, built on sscanf, strtoll, strtod and
 * snprintf over whole strings. TextLines cuts the input into lines and ScanLine or ScanCommaLine
 * splits each line into tokens. The date rules and RateText turn those tokens into columns, and
 * the three Declaration functions append the columns as tab-separated rows. Each declaration
 * starts with a title line and a period line. The period line comes from a running period value
 * that each kept row may update. None of the functions keeps state between calls.
 */
#include "list_reference.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>

namespace corvane::reference {

// An empty input gives no lines, and a final LF adds no empty last line; "a\r\nb" gives "a" and
// "b".
std::vector<std::string> TextLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t lf = bytes.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        std::string line = bytes.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = lf + 1;
    }
    return lines;
}

// Each 24-byte row holds its widest token (15 or 23 bytes) plus the NUL. The scan ends at the
// first NUL of c_str, so a line with fewer than nine tokens before it gives an empty vector.
std::vector<std::string> ScanLine(const std::string& line) {
    char t[9][24];
    const int n = std::sscanf(line.c_str(), "%15s%23s%23s%15s%23s%23s%23s%23s%23s", t[0], t[1], t[2], t[3],
                              t[4], t[5], t[6], t[7], t[8]);
    if (n != 9) return {};
    return std::vector<std::string>(std::begin(t), std::end(t));
}

std::string NormalizeDate(const std::string& token) {
    // Only tokens of any other length are converted; for "990131", v is 990131, yy is 99, so the
    // result is 19990131, and for "050131" yy is 5, so the result is 20050131.
    if (token.size() == 8) return token;
    const char* s = token.c_str();
    const char* digits = (*s == '+' || *s == '-') ? s + 1 : s;
    // A missing leading digit or a value outside 32 bits leaves the token as it is.
    if (*digits < '0' || *digits > '9') return token;
    errno = 0;
    long long v = std::strtoll(s, nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return token;
    long long yy = v / 10000;
    long long r = v % 1000000;
    return std::to_string(r + (yy >= 80 ? 19000000 : 20000000));
}

namespace {

double DecimalPrefix(const std::string& token) {
    // match_continuous anchors the pattern at the first character, so "12.5kg" gives 12.5 and
    // "kg12" or "inf" give 0.0.
    static const std::regex kDecimal(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
    std::smatch match;
    if (!std::regex_search(token, match, kDecimal, std::regex_constants::match_continuous)) return 0.0;
    return std::strtod(match.str().c_str(), nullptr);
}

}  // namespace

std::string RateText(const std::string& amount, const std::string& tax) {
    double a = DecimalPrefix(amount);
    double t = DecimalPrefix(tax);
    double rate = 0.0;
    // A zero amount, or a quotient outside 0.005 to 1.005, prints as 0.00; an amount of 100 with a
    // tax of 13 gives "0.13".
    if (std::fabs(a) > 0.005) {
        double r = t / a;
        if (r >= 0.005 && r <= 1.005) rate = r;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", rate);
    return text;
}

namespace {

// Keeps the year and month and sets the day to 01: "19990131" gives "19990101", and the initial
// "00000000" gives "00000001".
std::string PeriodLine(const std::string& date) { return date.substr(0, 6) + "01\r\n"; }

}  // namespace

std::string SalesDeclaration(const std::string& list) {
    std::string period = "00000000";
    std::string body;
    for (const std::string& line : TextLines(list)) {
        std::vector<std::string> t = ScanLine(line);
        if (t.empty()) continue;
        std::string date = NormalizeDate(t[3]);
        // Dates compare as strings, so the period becomes the largest normalized date among the
        // scanned rows.
        if (date > period) period = date;
        body += t[1] + "\t" + t[2] + "\t" + date + "\t" + t[6] + "\t" + RateText(t[6], t[7]) + "\t" + t[7] +
                "\t" + t[4] + "\t" + (t[0][0] == '#' ? "1" : "0") + "\t\t\r\n";
    }
    return "Corvane_XiaoXiang\r\n" + PeriodLine(period) + body;
}

std::string PurchaseDeclaration(const std::string& list) {
    std::string period = "00000000";
    std::string body;
    int page = 0;
    for (const std::string& line : TextLines(list)) {
        std::vector<std::string> t = ScanLine(line);
        // Comment rows, whose first token starts with '#', are left out of the purchase file.
        if (t.empty() || t[0][0] == '#') continue;
        std::string date = NormalizeDate(t[3]);
        if (date > period) period = date;
        body += t[1] + "\t" + t[2] + "\t" + date + "\t" + t[6] + "\t" + t[7] + "\t" + t[5] + "\t\t\r\n";
        // After every ninth row, a page break repeats the period line with the period known so
        // far.
        if (++page == 9) {
            body += "NEW_PAGE:\r\n" + PeriodLine(period);
            page = 0;
        }
    }
    return "Corvane_JinXiang\r\n" + PeriodLine(period) + body;
}

namespace {

// "%d" read with strtol: a sign and digits at the start, within 32 bits.
bool ReadInt(const char*& p, long* value) {
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    if (*digits < '0' || *digits > '9') return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    *value = static_cast<long>(v);
    p = end;
    return true;
}

}  // namespace

std::vector<std::string> ScanCommaLine(const std::string& line) {
    // Text after the first NUL is cut off, and commas become tabs, so "%s" splits at them.
    std::string text = line.substr(0, line.find('\0'));
    for (char& c : text) {
        if (c == ',') c = '\t';
    }
    // Each buffer has the whole line's length plus one, so no "%s" token can overflow it.
    std::vector<std::vector<char>> f(8, std::vector<char>(text.size() + 1));
    const int n = std::sscanf(text.c_str(), "%s%s%s%s%s%s%s%s", f[0].data(), f[1].data(), f[2].data(),
                              f[3].data(), f[4].data(), f[5].data(), f[6].data(), f[7].data());
    if (n != 8) return {};
    std::vector<std::string> fields;
    for (int i = 0; i < 7; ++i) {
        fields.emplace_back(f[i].data());
        // Texts 0 to 6 may be at most 23 bytes, except text 3, which may be 31.
        if (fields.back().size() > (i == 3 ? 31u : 23u)) return {};  // too long for its record: dropped
    }
    // The integer: only whether it is below zero counts, whatever its length.
    const std::string integer = f[7].data();
    const std::size_t digits = (integer[0] == '+' || integer[0] == '-') ? 1 : 0;
    std::size_t end = digits;
    while (end < integer.size() && integer[end] >= '0' && integer[end] <= '9') ++end;
    if (end == digits) return {};
    // A minus sign counts only with a non-zero digit, so "-000" gives "0" and "-12" gives "1";
    // digits may run past any integer range.
    const bool negative = integer[0] == '-' && integer.find_first_not_of('0', digits) < end;
    fields.emplace_back(negative ? "1" : "0");
    return fields;
}

std::string NormalizeDashedDate(const std::string& field) {
    if (field.find('-') == std::string::npos) return field;
    const char* p = field.c_str();
    long y = 0, m = 0, d = 0;
    // Any part that is missing or unreadable returns the field unchanged, and text after the day
    // is ignored.
    if (!ReadInt(p, &y) || *p++ != '-' || !ReadInt(p, &m) || *p++ != '-' || !ReadInt(p, &d)) return field;
    // Only two-digit years are completed: "99-1-5" gives "19990105", and "5-1-5" gives "20050105".
    long long year = y < 100 ? y + (y >= 80 ? 1900 : 2000) : y;
    char text[64];
    std::snprintf(text, sizeof text, "%04lld%02ld%02ld", year, m, d);
    return text;
}

std::string TaxDbDeclaration(const std::string& text, const std::string& start, const std::string& end) {
    std::string period = "00000000";
    std::string body;
    for (const std::string& line : TextLines(text)) {
        std::vector<std::string> f = ScanCommaLine(line);
        if (f.empty()) continue;
        const std::string date = NormalizeDashedDate(f[2]);
        if (date.size() > 23) continue;  // a completed date too long for its field: dropped
        // The period follows the last scanned line's date, even when that date lies outside start
        // and end.
        period = date;
        if (date < start || date > end) continue;
        // Left-pads text 1 with zeros to eight characters: "123" becomes "00000123".
        const std::string column2 = f[1].size() < 8 ? std::string(8 - f[1].size(), '0') + f[1] : f[1];
        body += f[0] + "\t" + column2 + "\t" + date + "\t" + f[4] + "\t" + f[6] + "\t" + f[5] + "\t" + f[3] +
                "\t" + f[7] + "\t\t\r\n";
    }
    return "Corvane_XiaoXiang\r\n" + PeriodLine(period) + body;
}

}  // namespace corvane::reference
