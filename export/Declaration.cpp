#include "Declaration.h"

#include <windows.h>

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

// Creates the temporary file that the declaration is written to first: a
// new name in the declaration's own directory (so that it can be renamed
// over the declaration), named like no declaration ("cvd....TMP").
BOOL CreateTemporaryBeside(LPCSTR lpszOutFile, char (&szTemp)[MAX_PATH]) {
    char szDir[MAX_PATH];
    LPSTR pFilePart = nullptr;
    const DWORD nFull = GetFullPathName(lpszOutFile, MAX_PATH, szDir, &pFilePart);
    if (nFull == 0 || nFull >= MAX_PATH || pFilePart == nullptr) return FALSE;
    *pFilePart = '\0';  // the directory, with its separator
    return GetTempFileName(szDir, "cvd", 0, szTemp) != 0;
}

}  // namespace

BOOL WriteDeclarationFile(LPCSTR lpszOutFile, DECLARATION_KIND nKind, LPCSTR lpszPeriodDate, CMemFile& body,
                          BOOL bBodyCrLf) {
    if (lpszOutFile == nullptr) return FALSE;
    char szTemp[MAX_PATH];
    if (!CreateTemporaryBeside(lpszOutFile, szTemp)) return FALSE;
    CStdioFile file;
    if (!file.Open(szTemp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive |
                               (bBodyCrLf ? CFile::typeBinary : CFile::typeText))) {
        DeleteFile(szTemp);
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
        // The file's own buffer, then the system's: all of it on disk before it
        // takes the declaration's name.
        file.Flush();
        file.CFile::Flush();
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        DeleteFile(szTemp);
        return FALSE;
    } catch (...) {
        file.Abort();
        DeleteFile(szTemp);
        throw;
    }
    // Only a complete declaration replaces the previous one, in one step.
    if (!MoveFileEx(szTemp, lpszOutFile, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFile(szTemp);
        return FALSE;
    }
    return TRUE;
}
