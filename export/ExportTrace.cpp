#include "ExportTrace.h"

#include <windows.h>

#include <cstdarg>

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
