/*
 * Formats trace lines by printf's rules, prefixes them with "Corvane: " and sends them to the
 * debug output. It also turns the thread's last system error into text.
 */
#include "ExportTrace.h"

#include <corvane/errors.h>
#include <windows.h>

#include <cstdarg>
#include <string>

void ExportTrace(LPCSTR lpszFormat, ...) {
    va_list args;
    va_start(args, lpszFormat);
    try {
        CString strLine;
        strLine.FormatV(lpszFormat, args);
        OutputDebugString(CString("Corvane: ") + strLine);
    } catch (...) {
        // Out of memory: the line is lost, the export goes on.
    }
    va_end(args);
}

CString LastErrorText() {
    // GetLastError is read before any other call can overwrite it.
    const std::string strText = corvane::kernel::SystemErrorText(GetLastError());
    return CString(strText.data(), static_cast<int>(strText.size()));
}
