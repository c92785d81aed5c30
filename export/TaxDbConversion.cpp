#include "TaxDbConversion.h"

#include <mbstring.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "DlgKprq.h"
#include "ExportTrace.h"

namespace {

// The platform's directory separator.
#ifdef _WIN32
#define PATH_SEPARATOR "\\"
#else
#define PATH_SEPARATOR "/"
#endif

// RdFile of Tabini.dll: reads the database file lpszDbFile and writes the
// comma text lpszTxtFile. 0 for success.
typedef int(WINAPI* PFN_RDFILE)(LPCSTR lpszDbFile, LPCSTR lpszTxtFile);

// A library loaded for one call, unloaded on every path.
class CLoadedLibrary {
public:
    explicit CLoadedLibrary(LPCSTR lpszName) : m_hModule(LoadLibrary(lpszName)) {}
    ~CLoadedLibrary() {
        if (m_hModule != nullptr) FreeLibrary(m_hModule);
    }
    CLoadedLibrary(const CLoadedLibrary&) = delete;
    CLoadedLibrary& operator=(const CLoadedLibrary&) = delete;
    HMODULE GetHandle() const { return m_hModule; }

private:
    HMODULE m_hModule;
};

// Has Tabini's RdFile turn the database copy into the comma text. Tabini.dll
// is loaded by its bare name, through the standard search for libraries,
// and unloaded right after the call.
BOOL RunRdFile(LPCSTR lpszDbCopy, LPCSTR lpszTxtFile) {
    CLoadedLibrary tabini("Tabini.dll");
    if (tabini.GetHandle() == nullptr) {
        ExportTrace("cannot load Tabini.dll");
        return FALSE;
    }
    PFN_RDFILE pfnRdFile = (PFN_RDFILE)GetProcAddress(tabini.GetHandle(), "RdFile");
    if (pfnRdFile == nullptr) {
        ExportTrace("Tabini.dll has no RdFile");
        return FALSE;
    }
    const int nResult = pfnRdFile(lpszDbCopy, lpszTxtFile);
    if (nResult != 0) ExportTrace("RdFile(\"%s\", \"%s\") answered %d", lpszDbCopy, lpszTxtFile, nResult);
    return nResult == 0;
}

// Holds the work directory's named mutex: one for every spelling of the
// directory's full path (letters in either case), so that calls in other
// processes that use the same scratch files wait for each other.
class CWorkDirectoryLock {
public:
    explicit CWorkDirectoryLock(LPCSTR lpszWorkDir) {
        char szFull[MAX_PATH];
        const DWORD nFull = GetFullPathName(lpszWorkDir, MAX_PATH, szFull, nullptr);
        if (nFull == 0 || nFull >= MAX_PATH) return;
        // FNV-1a over the path, ASCII letters folded, as the mutex's name.
        unsigned long long nHash = 14695981039346656037ULL;
        for (const char* p = szFull; *p != '\0'; ++p) {
            char c = *p;
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            nHash = (nHash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        }
        char szName[64];
        std::snprintf(szName, sizeof szName, "Local\\Corvane.ChangXiaoTaxDb.%016llX", nHash);
        m_hMutex = CreateMutex(nullptr, FALSE, szName);
        if (m_hMutex == nullptr) return;
        // An abandoned mutex (its owner died) is owned all the same.
        const DWORD nWait = WaitForSingleObject(m_hMutex, INFINITE);
        m_bHeld = nWait == WAIT_OBJECT_0 || nWait == WAIT_ABANDONED;
    }
    ~CWorkDirectoryLock() {
        if (m_bHeld) ReleaseMutex(m_hMutex);
        if (m_hMutex != nullptr) CloseHandle(m_hMutex);
    }
    CWorkDirectoryLock(const CWorkDirectoryLock&) = delete;
    CWorkDirectoryLock& operator=(const CWorkDirectoryLock&) = delete;
    BOOL IsHeld() const { return m_bHeld; }

private:
    HANDLE m_hMutex = nullptr;
    BOOL m_bHeld = FALSE;
};

// Column 2 of the record: the field padded on the left with "0" to eight
// characters; a longer field is written whole.
char* PutZeroFilled(char* p, const char* pField, int nField) {
    for (int i = nField; i < 8; ++i) *p++ = '0';
    std::memcpy(p, pField, static_cast<std::size_t>(nField));
    return p + nField;
}

char* PutField(char* p, const COMMA_ROW& row, COMMA_FIELD nField) {
    std::memcpy(p, row.szField[nField], static_cast<std::size_t>(row.nLength[nField]));
    return p + row.nLength[nField];
}

// Hands each line of the comma text (read in text mode, so without its
// CR LF) to the conversion. A line longer than the buffer is shortened to
// what its scan can still use, so that memory stays bounded.
void ReadCommaLines(CStdioFile& text, CTaxDbConversion& conversion) {
    const std::size_t nSize = 64 * 1024;
    static_assert(COMMA_SHORT_LINE < 64 * 1024);
    auto buffer = std::make_unique<char[]>(nSize);
    char* const pBuffer = buffer.get();
    std::size_t nFill = 0;
    for (;;) {
        const std::size_t nRead = text.Read(pBuffer + nFill, nSize - nFill);
        nFill += nRead;
        std::size_t nPos = 0;
        for (;;) {
            const char* pEnd = static_cast<const char*>(std::memchr(pBuffer + nPos, '\n', nFill - nPos));
            if (pEnd == nullptr) break;
            conversion.AddLine(pBuffer + nPos, static_cast<std::size_t>(pEnd - (pBuffer + nPos)));
            nPos = static_cast<std::size_t>(pEnd - pBuffer) + 1;
        }
        if (nRead == 0) {
            if (nPos < nFill) conversion.AddLine(pBuffer + nPos, nFill - nPos);  // the last line, without LF
            return;
        }
        if (nPos == 0 && nFill == nSize) {
            nFill = ShortenCommaLine(pBuffer, nFill);
        } else {
            std::memmove(pBuffer, pBuffer + nPos, nFill - nPos);
            nFill -= nPos;
        }
    }
}

}  // namespace

void CTaxDbConversion::AddLine(const char* pLine, std::size_t nLength) {
    COMMA_ROW row;
    if (!ScanCommaLine(pLine, nLength, row)) return;
    if (!NormalizeDashedDate(row.szField[COMMA_DATE], row.nLength[COMMA_DATE])) return;

    // The period date is that of the last line read, in the range or not.
    std::memcpy(m_szPeriodDate, row.szField[COMMA_DATE],
                static_cast<std::size_t>(row.nLength[COMMA_DATE]) + 1);

    CString strDate(row.szField[COMMA_DATE], row.nLength[COMMA_DATE]);
    if (strDate < m_strStart || strDate > m_strEnd) return;

    // "%s\t%08s\t%s\t%s\t%s\t%s\t%s\t%d\t\t\n": columns 1, 2 (zero-filled),
    // date, amount, rate, tax, column 7, flag, two empty columns.
    char szRecord[COMMA_TEXT_FIELDS * COMMA_FIELD_SIZE + 16];
    char* p = szRecord;
    p = PutField(p, row, COMMA_COLUMN1);
    *p++ = '\t';
    p = PutZeroFilled(p, row.szField[COMMA_COLUMN2], row.nLength[COMMA_COLUMN2]);
    *p++ = '\t';
    for (COMMA_FIELD nField : {COMMA_DATE, COMMA_AMOUNT, COMMA_RATE, COMMA_TAX, COMMA_COLUMN7}) {
        p = PutField(p, row, nField);
        *p++ = '\t';
    }
    *p++ = row.bNegative ? '1' : '0';
    std::memcpy(p, "\t\t\n", 3);
    p += 3;
    m_body.Write(szRecord, static_cast<std::size_t>(p - szRecord));
}

CString WorkDirectoryOf(LPCSTR lpszOutFile) {
    const unsigned char* pPath = reinterpret_cast<const unsigned char*>(lpszOutFile);
    const unsigned char* pSeparator = _mbsrchr(pPath, static_cast<unsigned char>(PATH_SEPARATOR[0]));
    if (pSeparator == nullptr) return CString(lpszOutFile);
    return CString(lpszOutFile, static_cast<int>(pSeparator - pPath));
}

BOOL ConvertTaxDbFile(LPCSTR lpszOutFile, LPCSTR lpszDbFile, LPCSTR lpszStartDate, LPCSTR lpszEndDate) {
    if (lpszOutFile == nullptr || lpszDbFile == nullptr) {
        ExportTrace("no declaration or database path given");
        return FALSE;
    }
    const CString strWorkDir = WorkDirectoryOf(lpszOutFile);
    const CString strDbCopy = strWorkDir + PATH_SEPARATOR "cv.db";
    const CString strTxtFile = strWorkDir + PATH_SEPARATOR "cv.txt";

    // The scratch names are fixed: calls that share the work directory take
    // turns, from the copy to the removal of the scratch files.
    CWorkDirectoryLock lock(strWorkDir);
    if (!lock.IsHeld()) {
        ExportTrace("cannot take the lock of the work directory \"%s\"", static_cast<LPCSTR>(strWorkDir));
        return FALSE;
    }

    // Whatever lies under the scratch names (a file left by a failed call, a
    // link planted there) is removed as a name, never followed; the copy is
    // then created only where no name exists, and RdFile's text likewise.
    DeleteFile(strDbCopy);
    if (!CopyFile(lpszDbFile, strDbCopy, TRUE)) {
        ExportTrace("cannot copy the database \"%s\" to \"%s\"", lpszDbFile, static_cast<LPCSTR>(strDbCopy));
        return FALSE;
    }
    DeleteFile(strTxtFile);
    if (!RunRdFile(strDbCopy, strTxtFile)) return FALSE;

    // The user confirms the range only once RdFile has answered. A dialog
    // that cannot be shown leaves the caller's range as it was.
    CWinApp* pApp = AfxGetApp();
    CDlgKprq dlg(pApp != nullptr ? pApp->m_pMainWnd : nullptr);
    dlg.m_strStart = lpszStartDate;
    dlg.m_strEnd = lpszEndDate;
    const int nDialog = static_cast<int>(dlg.DoModal());
    ExportTrace("invoice dates %s to %s (the dialog answered %d)", static_cast<LPCSTR>(dlg.m_strStart),
                static_cast<LPCSTR>(dlg.m_strEnd), nDialog);

    CTaxDbConversion conversion(dlg.m_strStart, dlg.m_strEnd);
    CStdioFile text;
    CFileException error;
    if (!text.Open(strTxtFile, CFile::modeRead | CFile::shareExclusive | CFile::typeText, &error)) {
        ExportTrace("cannot read the comma text \"%s\": %s", static_cast<LPCSTR>(strTxtFile),
                    static_cast<LPCSTR>(error.GetErrorMessage()));
        return FALSE;
    }
    ReadCommaLines(text, conversion);
    text.Close();

    if (!WriteDeclarationFile(lpszOutFile, DECLARATION_SALES, conversion.GetPeriodDate(),
                              conversion.GetBody())) {
        ExportTrace("cannot write the declaration \"%s\"", lpszOutFile);
        return FALSE;
    }
    DeleteFile(strTxtFile);
    DeleteFile(strDbCopy);
    return TRUE;
}
