#include "TaxDbConversion.h"

#include <mbstring.h>
#include <windows.h>

#include <cstring>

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

    if (!CopyFile(lpszDbFile, strDbCopy, FALSE)) {
        ExportTrace("cannot copy the database \"%s\" to \"%s\"", lpszDbFile, static_cast<LPCSTR>(strDbCopy));
        return FALSE;
    }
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
    CString strLine;
    while (text.ReadString(strLine)) {
        conversion.AddLine(strLine, static_cast<std::size_t>(strLine.GetLength()));
    }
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
