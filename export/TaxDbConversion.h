// The sales conversion of a tax-card database file (ChangXiaoTaxDb): the
// file is copied into the declaration's directory, Tabini's RdFile turns the
// copy into a comma text, the user confirms the range of invoice dates, and
// the invoices dated in that range become the sales declaration.
#pragma once

#include <afx.h>

#include "CommaText.h"
#include "Declaration.h"

// The records of the comma text's lines, as the conversion reads them.
class CTaxDbConversion {
public:
    // The range of invoice dates kept, both bounds included, compared byte
    // by byte with the dates of the lines.
    CTaxDbConversion(LPCSTR lpszStart, LPCSTR lpszEnd) : m_strStart(lpszStart), m_strEnd(lpszEnd) {}
    CTaxDbConversion(const CTaxDbConversion&) = delete;
    CTaxDbConversion& operator=(const CTaxDbConversion&) = delete;

    // Takes one line of the comma text, without its line end. A line that
    // does not give eight fields is skipped; every other one sets the period
    // date, and becomes a record when its date lies in the range.
    void AddLine(const char* pLine, std::size_t nLength);

    // The date of the last line that gave eight fields ("00000000" before any).
    LPCSTR GetPeriodDate() const { return m_szPeriodDate; }
    CMemFile& GetBody() { return m_body; }

private:
    CString m_strStart;
    CString m_strEnd;
    char m_szPeriodDate[COMMA_FIELD_SIZE] = PERIOD_DATE_NONE;
    CMemFile m_body;
};

// The work directory of a declaration path: the path up to, not including,
// its last directory separator ("/" here, "\" on Windows), found character by
// character in the ANSI code page so that the second byte of a double-byte
// character is never taken for one. A path without a separator is the work
// directory as a whole.
CString WorkDirectoryOf(LPCSTR lpszOutFile);

// The whole conversion, as ChangXiaoTaxDb runs it; TRUE when the declaration
// file was written. Scratch files "cv.db" and "cv.txt" in the work directory
// are removed after success and left after a failure.
BOOL ConvertTaxDbFile(LPCSTR lpszOutFile, LPCSTR lpszDbFile, LPCSTR lpszStartDate, LPCSTR lpszEndDate);
