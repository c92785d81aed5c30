// The local calendar over the C runtime's 64-bit calendar functions
// (_time64, _localtime64, _mktime64), whatever width its time_t has (32 bits
// on 32-bit Windows).
#include <ctime>

#include "port.h"

__time64_t AfxCalendarNow() { return _time64(nullptr); }

std::tm AfxCalendarLocalParts(__time64_t time) {
    // _localtime64 answers a buffer of the calling thread's own.
    const std::tm* pParts = _localtime64(&time);
    // Beyond what the calendar can break down: the parts stay zero.
    return pParts != nullptr ? *pParts : std::tm{};
}

__time64_t AfxCalendarFromLocalParts(std::tm& parts) { return _mktime64(&parts); }
