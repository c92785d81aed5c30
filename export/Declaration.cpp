#include "Declaration.h"

#include <algorithm>
#include <cstring>

int FormatPeriodLine(const char* pDate, int nDate, char (&szLine)[PERIOD_LINE_SIZE]) {
    const int nMonth = std::clamp(nDate, 0, 6);
    std::memcpy(szLine, pDate, static_cast<std::size_t>(nMonth));
    std::memcpy(szLine + nMonth, "01\n", 4);
    return nMonth + 3;
}

namespace {

LPCSTR HeaderText(DECLARATION_KIND nKind) {
    return nKind == DECLARATION_PURCHASE ? "Corvane_JinXiang" : "Corvane_XiaoXiang";
}

// Removes what was written of a declaration that could not be completed.
void RemovePartialFile(LPCSTR lpszOutFile) {
    try {
        CFile::Remove(lpszOutFile);
    } catch (const CFileException&) {
        // Already gone, or the directory forbids it: nothing more can be done.
    }
}

}  // namespace

BOOL WriteDeclarationFile(LPCSTR lpszOutFile, DECLARATION_KIND nKind, LPCSTR lpszPeriodDate, CMemFile& body,
                          BOOL bBodyCrLf) {
    CStdioFile file;
    if (!file.Open(lpszOutFile, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive |
                                    (bBodyCrLf ? CFile::typeBinary : CFile::typeText))) {
        return FALSE;
    }
    try {
        // In binary mode the two lines get their CR LF here, in text mode from the file.
        const LPCSTR lpszLineEnd = bBodyCrLf ? "\r\n" : "\n";
        file.WriteString(HeaderText(nKind));
        file.WriteString(lpszLineEnd);
        char szPeriod[PERIOD_LINE_SIZE];
        const int nPeriod =
            FormatPeriodLine(lpszPeriodDate, static_cast<int>(std::strlen(lpszPeriodDate)), szPeriod);
        file.Write(szPeriod, static_cast<std::size_t>(nPeriod - 1));  // without its "\n"
        file.WriteString(lpszLineEnd);

        body.SeekToBegin();
        void* pBody = nullptr;
        std::size_t nBody = body.GetBufferPtr(CMemFile::bufferRead, body.GetLength(), &pBody);
        if (nBody > 0) file.Write(pBody, nBody);
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        RemovePartialFile(lpszOutFile);
        return FALSE;
    } catch (...) {
        file.Abort();
        RemovePartialFile(lpszOutFile);
        throw;
    }
    return TRUE;
}
