// The local calendar over the C library, with 64-bit time_t.
#include <ctime>

#include "port.h"

static_assert(sizeof(std::time_t) == sizeof(__time64_t), "calendar time must be 64 bits wide");

__time64_t AfxCalendarNow() { return static_cast<__time64_t>(std::time(nullptr)); }

std::tm AfxCalendarLocalParts(__time64_t time) {
    std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    if (::localtime_r(&t, &parts) == nullptr) {
        // Beyond what the calendar can break down (a year past 2^31): the
        // parts stay zero rather than undefined.
        parts = std::tm{};
    }
    return parts;
}

__time64_t AfxCalendarFromLocalParts(std::tm& parts) { return static_cast<__time64_t>(std::mktime(&parts)); }
