/*
 * Formats today's local date and checks date text digit by digit before std::chrono decides
 * whether the day exists.
 */
#include "CardClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace taxcard {

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The card runs in one apartment thread; localtime's shared buffer is
    // copied at once.
    if (const std::tm* t = std::localtime(&now)) local = *t;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

bool IsCalendarDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    int parts[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (std::size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    }
    // Four digits cap the year at 9999, and years below 1900 are refused; ok() then rejects month
    // 13 or 2023-02-29 but accepts 2024-02-29.
    if (parts[0] < 1900) return false;
    const std::chrono::year_month_day date{std::chrono::year(parts[0]), std::chrono::month(parts[1]),
                                           std::chrono::day(parts[2])};
    return date.ok();
}

}  // namespace taxcard
