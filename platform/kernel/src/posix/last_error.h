// The calling thread's last error, as the layer's functions set it when they
// fail: a Win32 error code for GetLastError, and the system's own words for
// it (the loader's reason, strerror's text) for FormatMessage.
#pragma once

#include <string>

#include "windef.h"

namespace corvane::kernel {

// Sets the last error to dwCode, read as reason by FormatMessage; an empty
// reason reads as the code's usual text.
void SetLastErrorWithReason(DWORD dwCode, std::string reason);

// Sets the last error to the Win32 code that nErrno (errno) stands for, read
// as the system's text for nErrno; answers answer, for "return
// FailWithErrno(errno, FALSE);".
void SetLastErrorFromErrno(int nErrno);
template <typename T>
T FailWithErrno(int nErrno, T answer) {
    SetLastErrorFromErrno(nErrno);
    return answer;
}

}  // namespace corvane::kernel
