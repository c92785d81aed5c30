/*
 * Converts between DATE (days since 1899-12-30, with the time of day as the fraction) and the
 * fixed text "YYYY-MM-DD" with an optional " HH:MM[:SS]", and exposes both directions as
 * VarDateFromStr and VarBstrFromDate. Parsing reads each fixed-width field with ReadNumber and
 * leaves calendar checks and day counts to std::chrono. DateToText writes midnight as the date
 * alone, which DateFromText reads back as the same whole day.
 */
#include "datetext.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "oleauto.h"
#include <corvane/bstrutf8.h>

namespace corvane::ole {

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// Day 0 of DATE.
constexpr sys_days kEpoch{std::chrono::year{1899} / std::chrono::December / 30};

// Reads exactly `digits` decimal digits starting at `at` and advances `at` past each one; it fails
// on a non-digit or at the end of text, so "7-" fails a two-digit read.
bool ReadNumber(std::string_view text, std::size_t& at, std::size_t digits, unsigned& out) {
    out = 0;
    for (std::size_t k = 0; k < digits; ++k, ++at) {
        if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
        out = out * 10 + static_cast<unsigned>(text[at] - '0');
    }
    return true;
}

}  // namespace

std::optional<DATE> DateFromText(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::size_t at = 0;
    unsigned year, month, day, hour = 0, minute = 0, second = 0;
    // The date part has a fixed width: "2024-3-05" fails because the month needs two digits.
    if (!ReadNumber(text, at, 4, year) || at >= text.size() || text[at++] != '-' ||
        !ReadNumber(text, at, 2, month) || at >= text.size() || text[at++] != '-' ||
        !ReadNumber(text, at, 2, day))
        return std::nullopt;
    // Anything after the date must be a time: a space or 'T', then HH:MM, then optionally :SS,
    // with nothing after it.
    if (at < text.size()) {
        if (text[at] != ' ' && text[at] != 'T') return std::nullopt;
        ++at;
        if (!ReadNumber(text, at, 2, hour) || at >= text.size() || text[at++] != ':' ||
            !ReadNumber(text, at, 2, minute))
            return std::nullopt;
        if (at < text.size() && (text[at++] != ':' || !ReadNumber(text, at, 2, second))) return std::nullopt;
        if (at != text.size()) return std::nullopt;
    }
    const year_month_day calendar{std::chrono::year{static_cast<int>(year)}, std::chrono::month{month},
                                  std::chrono::day{day}};
    // Four digits cap the year at 9999, and calendar.ok() rejects dates such as February 30.
    if (year < 100 || !calendar.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // Example: "2000-01-01 06:00" gives 36526 days and 0.25 of a day, so the result is 36526.25.
    const long long days = (sys_days{calendar} - kEpoch).count();
    const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before day 0 the fraction still counts forward from midnight.
    return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

std::optional<std::string> DateToText(DATE date) {
    if (!std::isfinite(date) || date < -657434.0 || date >= 2958466.0) return std::nullopt;
    double whole = std::trunc(date);
    // The fraction's magnitude becomes seconds, rounded to the nearest; -1.5 gives a whole part of
    // -1 and 43200 seconds, written "1899-12-29 12:00:00".
    long long seconds = std::llround(std::fabs(date - whole) * 86400.0);
    long long days = static_cast<long long>(whole);
    // Rounding can reach a full day, which carries away from zero: 0.9999999 becomes day 1 at
    // midnight, written "1899-12-31".
    if (seconds >= 86400) {
        seconds -= 86400;
        days += date >= 0 ? 1 : -1;
    }
    const year_month_day calendar{kEpoch + std::chrono::days{days}};
    const int year = static_cast<int>(calendar.year());
    const unsigned month = static_cast<unsigned>(calendar.month());
    const unsigned day = static_cast<unsigned>(calendar.day());
    char text[64];
    if (seconds == 0)
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, month, day);
    else
        std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld", year, month, day,
                      seconds / 3600, seconds / 60 % 60, seconds % 60);
    return std::string(text);
}

}  // namespace corvane::ole

// The locale and flags play no part; any UTF-16 unit above 0x7F is a type mismatch because the
// grammar is ASCII only.
HRESULT STDAPICALLTYPE VarDateFromStr(LPCOLESTR strIn, LCID, ULONG, DATE* pdateOut) {
    if (!strIn || !pdateOut) return E_INVALIDARG;
    std::string text;
    for (const OLECHAR* p = strIn; *p; ++p) {
        if (*p > 0x7F) return DISP_E_TYPEMISMATCH;
        text += static_cast<char>(*p);
    }
    auto date = corvane::ole::DateFromText(text);
    if (!date) return DISP_E_TYPEMISMATCH;
    *pdateOut = *date;
    return S_OK;
}

HRESULT STDAPICALLTYPE VarBstrFromDate(DATE dateIn, LCID, ULONG, BSTR* pbstrOut) {
    if (!pbstrOut) return E_INVALIDARG;
    auto text = corvane::ole::DateToText(dateIn);
    if (!text) return DISP_E_OVERFLOW;
    *pbstrOut = SysAllocStringFromUTF8(text->c_str(), static_cast<INT>(text->size()));
    return *pbstrOut ? S_OK : E_OUTOFMEMORY;
}
