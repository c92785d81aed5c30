// The local calendar, as each platform's implementation of the layer reaches
// it: CTime's arithmetic and formatting (time.cpp) are shared, only these
// three conversions differ.
#pragma once

#include <ctime>

#include "afxtime.h"

// Now, as 64-bit calendar time.
__time64_t AfxCalendarNow();
// The local date and time of a calendar time; all zero where the calendar
// cannot break it down (a year past what it holds).
std::tm AfxCalendarLocalParts(__time64_t time);
// The calendar time of local date and time parts (normalised as mktime
// does); -1 both for an error and for one second before 1970.
__time64_t AfxCalendarFromLocalParts(std::tm& parts);
