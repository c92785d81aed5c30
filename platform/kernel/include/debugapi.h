// Debug output of the Win32 kernel: text for whoever watches the process.
#pragma once

#include "windef.h"

// Sends one line of text to the debug output. Where it goes is the
// environment's business (platform/kernel/README.md): nowhere unless
// CORVANE_TRACE names a file (appended to) or "-" (standard error). The call
// never fails and never changes what the caller does; a line that cannot be
// written is lost.
void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);

// The system is built for the ANSI character set.
#define OutputDebugString OutputDebugStringA
