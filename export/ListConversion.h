// The two conversions of a fixed-width invoice list into a declaration
// file: sales (ChangXiaoTaxFile) and purchases (ChangJinTaxFile).
//
// A conversion reads the list a piece at a time, builds one record per
// invoice row in a small buffer that goes to the declaration file whenever
// it fills, and keeps the latest invoice date as the period date, which the
// declaration's header gets last. Memory stays the same whatever the list's
// size.
#pragma once

#include <cstring>
#include <memory>

#include <afx.h>

#include "Declaration.h"
#include "ListDate.h"
#include "ListScan.h"

// Receives the records a conversion built, a buffer at a time.
class IListRecordSink {
public:
    virtual void OnRecords(const char* pRecords, std::size_t nLength) = 0;

protected:
    ~IListRecordSink() = default;
};

class CListConversion : private IListLineSink {
public:
    explicit CListConversion(DECLARATION_KIND nKind);
    virtual ~CListConversion() = default;
    CListConversion(const CListConversion&) = delete;
    CListConversion& operator=(const CListConversion&) = delete;

    // Takes one line of the list, without its line end. Lines that are not
    // invoice rows (headings, separators, totals, blank lines) are skipped.
    void AddLine(const char* pLine, std::size_t nLength);
    // The same for a line followed by at least LIST_LINE_SLACK readable
    // bytes (a line inside the buffer the list is read into): nothing is
    // copied before the record is built.
    void AddPaddedLine(const char* pLine, std::size_t nLength);
    // Takes the complete lines (those that end in LF) of the nLength bytes
    // at pText, followed by at least LIST_LINE_SLACK readable bytes; answers
    // the bytes taken, up to and including the last LF.
    std::size_t AddPaddedLines(const char* pText, std::size_t nLength) {
        return ScanPaddedListLines(pText, nLength, *this);
    }

    DECLARATION_KIND GetKind() const { return m_nKind; }
    LPCSTR GetPeriodDate() const { return m_szPeriodDate; }
    // Where the records go (their lines end in CR LF, as the declaration file
    // has them); without a sink they are built and dropped. FlushRecords
    // hands over those still in the buffer.
    void SetRecordSink(IListRecordSink* pSink) { m_pSink = pSink; }
    void FlushRecords();

protected:
    // Takes one invoice row: its tokens, and its date token through the date
    // rule (pDate: LIST_DATE_SIZE bytes, NUL-terminated, nDate of them the date).
    virtual void AddRow(const LIST_SPANS& row, const char* pDate, int nDate) = 0;
    // Whether a row takes part at all; the purchase conversion leaves out rows marked "#".
    virtual bool TakesRow(const LIST_SPANS&) const { return true; }

    // Makes the date the period date when it is greater, byte by byte.
    void UpdatePeriodDate(const char* pDate, int nDate);

    // Records are built in place in the buffer: BeginRecord gives room for
    // nMax bytes (a record's most, a small part of the buffer) after what
    // was built, handing the buffer to the sink first when it has not that
    // much left; EndRecord keeps the bytes up to pEnd.
    char* BeginRecord(std::size_t nMax) {
        if (static_cast<std::size_t>(m_pRoomEnd - m_pNext) < nMax) FlushRecords();
        return m_pNext;
    }
    void EndRecord(char* pEnd) { m_pNext = pEnd; }

    // Copies a token and a tab to p and answers the position after them. It
    // copies LIST_TOKEN_SIZE bytes at once (the token lies in a padded line),
    // so p needs that much room; what lies past the tab is overwritten by
    // what follows.
    static char* PutField(char* p, const char* pToken, int nLength) {
        std::memcpy(p, pToken, LIST_TOKEN_SIZE);
        p += nLength;
        *p++ = '\t';
        return p;
    }
    static char* PutField(char* p, const LIST_SPANS& row, LIST_TOKEN nToken) {
        return PutField(p, row.pToken[nToken], row.nLength[nToken]);
    }

private:
    // An invoice row of the list: the date rule, the period date, the record.
    void OnListRow(const LIST_SPANS& row) override;

    DECLARATION_KIND m_nKind;
    char m_szPeriodDate[LIST_DATE_SIZE] = PERIOD_DATE_NONE;
    int m_nPeriodDate = 8;
    IListRecordSink* m_pSink = nullptr;
    // The records not yet handed over: [m_pRecords, m_pNext) is built,
    // [m_pNext, m_pRoomEnd) free.
    std::unique_ptr<char[]> m_pRecords;
    char* m_pNext = nullptr;
    char* m_pRoomEnd = nullptr;
    // AddLine's copy of a line, with room for the slack after it.
    std::unique_ptr<char[]> m_pLineCopy;
    std::size_t m_nLineCopySize = 0;
};

// The sales conversion: every invoice row becomes a record with the flag 1
// when its marker begins with "#", a rate computed from amount and tax.
class CSalesListConversion : public CListConversion {
public:
    CSalesListConversion() : CListConversion(DECLARATION_SALES) {}

protected:
    void AddRow(const LIST_SPANS& row, const char* pDate, int nDate) override;
};

// The purchase conversion: rows marked "#" are left out; after every ninth
// record a page break repeats the period line of the records so far.
class CPurchaseListConversion : public CListConversion {
public:
    CPurchaseListConversion() : CListConversion(DECLARATION_PURCHASE) {}

protected:
    void AddRow(const LIST_SPANS& row, const char* pDate, int nDate) override;
    bool TakesRow(const LIST_SPANS& row) const override { return row.pToken[LIST_MARKER][0] != '#'; }

private:
    int m_nPageCount = 0;  // records since the last page break, 0 to 8
};

// Reads the list lpszInFile (exclusive access) into conversion, line by line
// as text mode reads them (a line ends at LF, a CR right before the LF is
// dropped, a last line without LF is a line), and writes the declaration
// file lpszOutFile as the records are built (CDeclarationFile). FALSE when
// the list cannot be opened (nothing is created then) or the declaration
// file cannot be written; the previous declaration is kept then. A read
// error throws CFileException, and the previous declaration is kept too.
BOOL ConvertListFile(LPCSTR lpszOutFile, LPCSTR lpszInFile, CListConversion& conversion);
