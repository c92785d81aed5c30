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

CString LastErrorText() {
    const DWORD dwError = GetLastError();
    char szText[512];
    DWORD nText = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwError,
                                0, szText, sizeof szText, nullptr);
    // The system's texts may end in a line end.
    while (nText > 0 && (szText[nText - 1] == '\n' || szText[nText - 1] == '\r' || szText[nText - 1] == ' '))
        --nText;
    if (nText == 0) {
        CString strCode;
        strCode.Format("error %lu", static_cast<unsigned long>(dwError));
        return strCode;
    }
    return CString(szText, static_cast<int>(nText));
}
