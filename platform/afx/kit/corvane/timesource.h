// The clock behind CTime::GetCurrentTime: the one place where "now" enters
// the class library, so that tests can fix it.
#pragma once

#include <afxtime.h>

// A function answering seconds since 1970-01-01 00:00 UTC.
typedef __time64_t (*AFX_TIME_SOURCE)();

// Installs the clock that CTime::GetCurrentTime reads; nullptr brings back
// the system's clock.
CORVANE_AFX_API void AFXAPI AfxSetTimeSource(AFX_TIME_SOURCE pfnSource);
