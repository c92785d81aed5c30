// The sales conversion of a tax-card database file (ChangXiaoTaxDb): the
// file is copied into the declaration's directory, Tabini's RdFile turns the
// copy into a comma text, the user confirms the range of invoice dates, and
// the invoices dated in that range become the sales declaration.
#pragma once

#include <afx.h>

#include "CommaText.h"
#include "DateRange.h"
#include "Declaration.h"
#include "ListConversion.h"

// The records of the comma text's lines, built a piece at a time like those
// of a list (ConvertListFile) and delivered in the text's order.
class CTaxDbConversion : public CPieceConversion {
public:
    // The range of invoice dates kept, both bounds included, compared byte
    // by byte with the dates of the lines.
    CTaxDbConversion(LPCSTR lpszStart, LPCSTR lpszEnd);

    // A line that does not give eight fields is skipped; every other one
    // gives the period date, and becomes a record when its date lies in the
    // range.
    std::size_t BuildLines(CListRecords& records, const char* pText, std::size_t nLength) const override;
    void BuildLine(CListRecords& records, const char* pLine, std::size_t nLength) const override;
    // The period date becomes that of the piece's last line that gave eight
    // fields ("00000000" before any).
    void Deliver(CListRecords& records, IListRecordSink& sink) override;

private:
    // The record of one line, or why it gives none.
    void BuildRow(CListRecords& records, BOOL bRow, const COMMA_SPANS& row) const;

    CDateRange m_range;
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
