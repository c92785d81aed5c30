// The export library's trace: what an export did and why it answered 0, one
// line per event, through the platform's debug output (silent unless the
// environment asks for it). Tracing never throws and changes no answer and
// no file.
#pragma once

#include <afx.h>

// One line: "Corvane: " and the text that lpszFormat (printf's) makes.
void ExportTrace(LPCSTR lpszFormat, ...) __attribute__((format(printf, 1, 2)));

// A text argument as the trace shows it: a null pointer as (null).
inline LPCSTR TraceText(LPCSTR lpsz) { return lpsz != nullptr ? lpsz : "(null)"; }

// The calling thread's last error (GetLastError) in the system's words,
// for a trace line that says why something failed.
CString LastErrorText();
