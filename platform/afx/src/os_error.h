// The operating system's error numbers, as each platform's implementation
// of the layer knows them (errno on POSIX, GetLastError on Windows).
#pragma once

#include "afxstr.h"

// The operating system's short description of the error number lOsError.
CString AfxOsErrorText(LONG lOsError);
