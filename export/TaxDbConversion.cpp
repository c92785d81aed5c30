#include "TaxDbConversion.h"

#include <corvane/paths.h>
#include <fileapi.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CommaScan.h"
#include "DlgKprq.h"
#include "ExportTrace.h"

namespace {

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
        ExportTrace("cannot load Tabini.dll: %s", static_cast<LPCSTR>(LastErrorText()));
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

// Holds the work directory's named mutex, named after the directory's
// identity (its volume and its index there), so that calls in other
// processes that use the same scratch files wait for each other whatever
// name, link or spelling they reach the directory by.
class CWorkDirectoryLock {
public:
    explicit CWorkDirectoryLock(LPCSTR lpszWorkDir) {
        HANDLE hDir = CreateFile(lpszWorkDir, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (hDir == INVALID_HANDLE_VALUE) return;
        BY_HANDLE_FILE_INFORMATION info;
        const BOOL bKnown = GetFileInformationByHandle(hDir, &info);
        CloseHandle(hDir);
        if (!bKnown) return;
        char szName[64];
        std::snprintf(szName, sizeof szName, "Local\\Corvane.ChangXiaoTaxDb.%08lX.%08lX%08lX",
                      static_cast<unsigned long>(info.dwVolumeSerialNumber),
                      static_cast<unsigned long>(info.nFileIndexHigh),
                      static_cast<unsigned long>(info.nFileIndexLow));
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

// The most a record takes: seven fields of at most 31 bytes, column 2
// zero-filled, the flag, tabs and line end; each field is copied in one
// piece of COMMA_FIELD_SIZE bytes.
constexpr std::size_t kRecordMax = (COMMA_TEXT_FIELDS + 1) * COMMA_FIELD_SIZE + 16;

// Copies a field and a tab to p and answers the position after them. It
// copies COMMA_FIELD_SIZE bytes at once (the field lies in a padded line or
// a buffer of that size); what lies past the tab is overwritten by what
// follows.
char* PutField(char* p, const char* pField, int nLength) {
    std::memcpy(p, pField, COMMA_FIELD_SIZE);
    p += nLength;
    *p++ = '\t';
    return p;
}

char* PutField(char* p, const COMMA_SPANS& row, COMMA_FIELD nField) {
    return PutField(p, row.pField[nField], row.nLength[nField]);
}

// Column 2 of the record: the field padded on the left with "0" to eight
// characters; a longer field is written whole.
char* PutZeroFilled(char* p, const COMMA_SPANS& row, COMMA_FIELD nField) {
    std::memcpy(p, "00000000", 8);
    const int nZeros = row.nLength[nField] < 8 ? 8 - row.nLength[nField] : 0;
    return PutField(p + nZeros, row, nField);
}

// A line's completed date, of nDate bytes, becomes the period date: that of
// the last line read, in the range or not. Answers whether it lies in the
// range, and counts the line when it does not.
bool IsDatedInRange(CListRecords& records, const CDateRange& range, const char* pDate, int nDate) {
    static_assert(g_nCommaFieldMax[COMMA_DATE] < PERIOD_DATE_SIZE);  // any completed date and its zero
    std::memcpy(records.m_period.szDate, pDate, static_cast<std::size_t>(nDate));
    records.m_period.szDate[nDate] = '\0';
    records.m_period.nDate = nDate;
    records.m_bDated = true;
    if (range.Holds(pDate, static_cast<std::size_t>(nDate))) return true;
    records.m_tally.CountSkip(LINE_OUT_OF_RANGE);
    return false;
}

// The record of a line whose date is in the range; putDate(p) writes the
// completed date at p and answers the position after it.
// "%s\t%08s\t%s\t%s\t%s\t%s\t%s\t%d\t\t\n": columns 1, 2 (zero-filled), date,
// amount, rate, tax, column 7, flag, two empty columns; the line end as
// CR LF.
template <class PutDate>
void PutRecord(CListRecords& records, const COMMA_SPANS& row, PutDate putDate) {
    char* p = records.BeginRecord(kRecordMax);
    p = PutField(p, row, COMMA_COLUMN1);
    p = PutZeroFilled(p, row, COMMA_COLUMN2);
    p = putDate(p);
    *p++ = '\t';
    p = PutField(p, row, COMMA_AMOUNT);
    p = PutField(p, row, COMMA_RATE);
    p = PutField(p, row, COMMA_TAX);
    p = PutField(p, row, COMMA_COLUMN7);
    *p++ = row.bNegative ? '1' : '0';
    std::memcpy(p, "\t\t\r\n", 4);
    records.EndRecord(p + 4);
    records.m_tally.CountRecord();
}

// The scratch file lpszName in the work directory.
CString ScratchPath(const CString& strWorkDir, LPCSTR lpszName) {
    const std::string strPath = corvane::kernel::PathInDirectory(
        std::string_view(strWorkDir, static_cast<std::size_t>(strWorkDir.GetLength())), lpszName);
    return CString(strPath.data(), static_cast<int>(strPath.size()));
}

}  // namespace

CTaxDbConversion::CTaxDbConversion(LPCSTR lpszStart, LPCSTR lpszEnd)
    : CPieceConversion(DECLARATION_SALES, ShortenCommaLine), m_range(lpszStart, lpszEnd) {}

std::size_t CTaxDbConversion::BuildLines(CListRecords& records, const char* pText,
                                         std::size_t nLength) const {
    return ScanPaddedCommaLines(pText, nLength,
                                [&](BOOL bRow, const COMMA_SPANS& spans) { BuildRow(records, bRow, spans); });
}

void CTaxDbConversion::BuildLine(CListRecords& records, const char* pLine, std::size_t nLength) const {
    COMMA_SPANS spans;
    const BOOL bRow = ScanPaddedCommaLine(pLine, nLength, spans);
    BuildRow(records, bRow, spans);
}

void CTaxDbConversion::BuildRow(CListRecords& records, BOOL bRow, const COMMA_SPANS& row) const {
    if (!bRow) {
        if (row.bTooLong)
            records.m_tally.CountSkip(LINE_LONG_FIELD, row.nFieldsRead + 1);
        else
            records.m_tally.CountSkip(LINE_FEW_FIELDS, row.nFieldsRead);
        return;
    }
    // The usual date is read straight from the line, as one word; any other
    // is completed in a copy of its own. The other fields are copied from
    // the line.
    std::uint64_t nUsualDate;
    if (ReadUsualDashedDate(row.pField[COMMA_DATE], row.nLength[COMMA_DATE], nUsualDate)) {
        char szDate[8];
        std::memcpy(szDate, &nUsualDate, 8);
        if (!IsDatedInRange(records, m_range, szDate, 8)) return;
        PutRecord(records, row, [nUsualDate](char* p) {
            std::memcpy(p, &nUsualDate, 8);
            return p + 8;
        });
        return;
    }
    char szDate[COMMA_FIELD_SIZE];
    int nDate = row.nLength[COMMA_DATE];
    std::memcpy(szDate, row.pField[COMMA_DATE], COMMA_FIELD_SIZE);
    szDate[nDate] = '\0';
    if (!NormalizeDashedDate(szDate, nDate)) {
        records.m_tally.CountSkip(LINE_LONG_DATE);
        return;
    }
    if (!IsDatedInRange(records, m_range, szDate, nDate)) return;
    PutRecord(records, row, [&szDate, nDate](char* p) {
        std::memcpy(p, szDate, COMMA_FIELD_SIZE);
        return p + nDate;
    });
}

void CTaxDbConversion::Deliver(CListRecords& records, IListRecordSink& sink) {
    if (records.m_bDated) m_period = records.m_period;
    if (records.GetLength() > 0) sink.OnRecords(records.GetData(), records.GetLength());
    records.Reset();
}

CString WorkDirectoryOf(LPCSTR lpszOutFile) {
    const std::optional<std::string> strDir = corvane::kernel::PathDirectory(lpszOutFile);
    if (!strDir) return CString(lpszOutFile);
    return CString(strDir->data(), static_cast<int>(strDir->size()));
}

BOOL ConvertTaxDbFile(LPCSTR lpszOutFile, LPCSTR lpszDbFile, LPCSTR lpszStartDate, LPCSTR lpszEndDate) {
    if (lpszOutFile == nullptr || lpszDbFile == nullptr) {
        ExportTrace("no declaration or database path given");
        return FALSE;
    }
    const CString strWorkDir = WorkDirectoryOf(lpszOutFile);
    const CString strDbCopy = ScratchPath(strWorkDir, "cv.db");
    const CString strTxtFile = ScratchPath(strWorkDir, "cv.txt");

    // The scratch names are fixed: calls that share the work directory take
    // turns, from the copy to the removal of the scratch files.
    CWorkDirectoryLock lock(strWorkDir);
    if (!lock.IsHeld()) {
        ExportTrace("cannot take the lock of the work directory \"%s\": %s", static_cast<LPCSTR>(strWorkDir),
                    static_cast<LPCSTR>(LastErrorText()));
        return FALSE;
    }

    // Whatever lies under the scratch names (a file left by a failed call, a
    // link planted there) is removed as a name, never followed; the copy is
    // then created only where no name exists, and RdFile's text likewise.
    DeleteFile(strDbCopy);
    if (!CopyFile(lpszDbFile, strDbCopy, TRUE)) {
        ExportTrace("cannot copy the database \"%s\" to \"%s\": %s", lpszDbFile,
                    static_cast<LPCSTR>(strDbCopy), static_cast<LPCSTR>(LastErrorText()));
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

    // The comma text is read a piece at a time and the declaration written
    // as its records are built, as for a list.
    CTaxDbConversion conversion(dlg.m_strStart, dlg.m_strEnd);
    if (!ConvertListFile(lpszOutFile, strTxtFile, conversion)) return FALSE;
    DeleteFile(strTxtFile);
    DeleteFile(strDbCopy);
    return TRUE;
}
