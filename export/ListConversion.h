// The two conversions of a fixed-width invoice list into a declaration
// file: sales (ChangXiaoTaxFile) and purchases (ChangJinTaxFile).
//
// A conversion reads the list a piece at a time and builds one record per
// invoice row of a piece (CListRecords); the pieces' records are then
// delivered to the declaration file in the list's order, with what depends
// on the records before them: the period date (the latest invoice date so
// far), and for purchases the page breaks. Pieces can be built by several
// threads at once; delivering is one at a time. Memory stays the same
// whatever the list's size.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <afx.h>

#include "Declaration.h"
#include "LineTally.h"
#include "ListDate.h"
#include "ListScan.h"

// A date text of at most 23 bytes, as the period date is kept.
#define PERIOD_DATE_SIZE 24
struct LIST_PERIOD {
    char szDate[PERIOD_DATE_SIZE] = PERIOD_DATE_NONE;
    int nDate = 8;
};

// Makes the date (nDate bytes) the period date when it is greater, byte by
// byte, unsigned, a text that is a prefix of the other being the smaller.
// TRUE when it was greater.
bool RaisePeriodDate(LIST_PERIOD& period, const char* pDate, int nDate);

// The records built from one piece of the list, not yet delivered.
class CListRecords {
public:
    CListRecords();

    // Records are built in place: BeginRecord gives room for nMax bytes (a
    // record's most) after those built, EndRecord keeps the bytes up to pEnd.
    char* BeginRecord(std::size_t nMax) {
        if (static_cast<std::size_t>(m_pRoomEnd - m_pNext) < nMax) Grow(nMax);
        return m_pNext;
    }
    void EndRecord(char* pEnd) { m_pNext = pEnd; }

    const char* GetData() const { return m_pBuffer.get(); }
    std::size_t GetLength() const { return static_cast<std::size_t>(m_pNext - m_pBuffer.get()); }
    // Empties it for the next piece.
    void Reset();

    // The period date of the piece's rows (the latest for a list, that of
    // the last row for a comma text), whether a row gave one at all, and
    // each place where it rose: the number of records before the row, and
    // the date.
    struct PERIOD_RISE {
        std::uint32_t nRecord;
        LIST_PERIOD period;
    };
    LIST_PERIOD m_period;
    bool m_bDated = false;
    std::vector<PERIOD_RISE> m_rises;
    // Where each record ends, for a conversion that delivers records one by
    // one (MarkRecordEnd after EndRecord); empty for the others.
    std::vector<std::uint32_t> m_ends;
    void MarkRecordEnd() { m_ends.push_back(static_cast<std::uint32_t>(GetLength())); }
    // The piece's lines: those that gave a record, and those that did not and why.
    CLineTally m_tally;

private:
    void Grow(std::size_t nMax);

    // [m_pBuffer, m_pNext) is built, [m_pNext, m_pRoomEnd) free.
    std::unique_ptr<char[]> m_pBuffer;
    char* m_pNext = nullptr;
    char* m_pRoomEnd = nullptr;
};

// Receives the records of the declaration, in order, a piece at a time.
class IListRecordSink {
public:
    virtual void OnRecords(const char* pRecords, std::size_t nLength) = 0;

protected:
    ~IListRecordSink() = default;
};

// A conversion of a text read a piece at a time (ConvertListFile): it
// builds the records of a piece's lines, on any thread, and delivers them
// in the text's order, with what depends on the pieces before.
class CPieceConversion {
public:
    // Shortens the start of a line that has not ended yet (no LF in it) to
    // a few hundred bytes that, followed by the rest of the line, read the
    // same; answers the new length.
    typedef std::size_t (*PFN_SHORTEN_LINE)(char* pLine, std::size_t nLength);

    CPieceConversion(DECLARATION_KIND nKind, PFN_SHORTEN_LINE pfnShortenLine)
        : m_nKind(nKind), m_pfnShortenLine(pfnShortenLine) {}
    virtual ~CPieceConversion() = default;
    CPieceConversion(const CPieceConversion&) = delete;
    CPieceConversion& operator=(const CPieceConversion&) = delete;

    // Builds into records the records of the complete lines (those that end
    // in LF) of the nLength bytes at pText, followed by at least
    // LIST_LINE_SLACK readable bytes; answers the bytes taken, up to and
    // including the last LF. Lines that are not invoice rows (headings,
    // separators, totals, blank lines) are skipped. Safe to call from
    // several threads with records of their own.
    virtual std::size_t BuildLines(CListRecords& records, const char* pText, std::size_t nLength) const = 0;
    // The same for one line (without its line end) followed by at least
    // LIST_LINE_SLACK readable bytes.
    virtual void BuildLine(CListRecords& records, const char* pLine, std::size_t nLength) const = 0;

    // Hands the records of the next piece to sink, after those of the
    // pieces delivered before, and empties records.
    virtual void Deliver(CListRecords& records, IListRecordSink& sink) = 0;

    DECLARATION_KIND GetKind() const { return m_nKind; }
    PFN_SHORTEN_LINE GetShortenLine() const { return m_pfnShortenLine; }
    // The period date of the records delivered so far.
    LPCSTR GetPeriodDate() const { return m_period.szDate; }

protected:
    LIST_PERIOD m_period;

private:
    DECLARATION_KIND m_nKind;
    PFN_SHORTEN_LINE m_pfnShortenLine;
};

// A conversion of the fixed-width list: the nine-token scan, the list date
// rule, and for the period date the latest date of all rows.
class CListConversion : public CPieceConversion {
public:
    explicit CListConversion(DECLARATION_KIND nKind) : CPieceConversion(nKind, ShortenListLine) {}

    std::size_t BuildLines(CListRecords& records, const char* pText, std::size_t nLength) const override;
    void BuildLine(CListRecords& records, const char* pLine, std::size_t nLength) const override;
    void Deliver(CListRecords& records, IListRecordSink& sink) override;

protected:
    // Builds the record of one invoice row: its tokens, and its date token
    // through the date rule (pDate: LIST_DATE_SIZE bytes, NUL-terminated,
    // nDate of them the date).
    virtual void BuildRow(CListRecords& records, const LIST_SPANS& row, const char* pDate,
                          int nDate) const = 0;
    // Whether a row takes part at all; the purchase conversion leaves out rows marked "#".
    virtual bool TakesRow(const LIST_SPANS&) const { return true; }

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
    class CRowSink;
    // An invoice row of the list: the date rule, the period date, the record.
    void BuildListRow(CListRecords& records, const LIST_SPANS& row) const;
};

// The sales conversion: every invoice row becomes a record with the flag 1
// when its marker begins with "#", a rate computed from amount and tax.
class CSalesListConversion : public CListConversion {
public:
    CSalesListConversion() : CListConversion(DECLARATION_SALES) {}

protected:
    void BuildRow(CListRecords& records, const LIST_SPANS& row, const char* pDate, int nDate) const override;
};

// The purchase conversion: rows marked "#" are left out; after every ninth
// record a page break repeats the period line of the records so far.
class CPurchaseListConversion : public CListConversion {
public:
    CPurchaseListConversion() : CListConversion(DECLARATION_PURCHASE) {}

    void Deliver(CListRecords& records, IListRecordSink& sink) override;

protected:
    void BuildRow(CListRecords& records, const LIST_SPANS& row, const char* pDate, int nDate) const override;
    bool TakesRow(const LIST_SPANS& row) const override { return row.pToken[LIST_MARKER][0] != '#'; }

private:
    int m_nPageCount = 0;  // records since the last page break, 0 to 8
};

// Reads the text lpszInFile (exclusive access) into conversion, line by line
// as text mode reads them (a line ends at LF, a CR right before the LF is
// dropped, a last line without LF is a line), and writes the declaration
// file lpszOutFile as the records are built (CDeclarationFile). The pieces
// of a large list are built on nThreads threads, the calling one included;
// 0 is one per core, up to four. FALSE when the list cannot be opened (nothing is created then)
// or the declaration file cannot be written; the previous declaration is
// kept then. A read error throws CFileException, and the previous
// declaration is kept too.
BOOL ConvertListFile(LPCSTR lpszOutFile, LPCSTR lpszInFile, CPieceConversion& conversion,
                     unsigned nThreads = 0);
