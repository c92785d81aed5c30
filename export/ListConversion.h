// The two conversions of a fixed-width invoice list into a declaration
// file: sales (ChangXiaoTaxFile) and purchases (ChangJinTaxFile).
//
// A conversion reads the whole list line by line, appends one record per
// invoice row to a body held in memory, keeps the latest invoice date as the
// period date, and only then writes the declaration file.
#pragma once

#include <cstring>

#include <afx.h>

#include "Declaration.h"
#include "ListDate.h"
#include "ListScan.h"

class CListConversion {
public:
    explicit CListConversion(DECLARATION_KIND nKind) : m_nKind(nKind) {}
    virtual ~CListConversion() = default;
    CListConversion(const CListConversion&) = delete;
    CListConversion& operator=(const CListConversion&) = delete;

    // Takes one line of the list, without its line end. Lines that are not
    // invoice rows (headings, separators, totals, blank lines) are skipped.
    void AddLine(const char* pLine, std::size_t nLength);

    DECLARATION_KIND GetKind() const { return m_nKind; }
    LPCSTR GetPeriodDate() const { return m_szPeriodDate; }
    CMemFile& GetBody() { return m_body; }

protected:
    // Takes one invoice row, its date token already through the date rule.
    virtual void AddRow(const LIST_ROW& row) = 0;
    // Whether a row takes part at all; the purchase conversion leaves out rows marked "#".
    virtual bool TakesRow(const LIST_ROW&) const { return true; }

    // Makes the date the period date when it is greater, byte by byte.
    void UpdatePeriodDate(const char* pDate, int nDate);
    void AppendToBody(const char* pBytes, std::size_t nCount) { m_body.Write(pBytes, nCount); }
    // A record is built in place at the end of the body: BeginRecord gives
    // room for nMax bytes, EndRecord keeps those up to pEnd.
    char* BeginRecord(std::size_t nMax) {
        void* p = nullptr;
        m_body.GetBufferPtr(CMemFile::bufferWrite, nMax, &p);
        return static_cast<char*>(p);
    }
    void EndRecord(const char* pStart, const char* pEnd) {
        m_body.GetBufferPtr(CMemFile::bufferCommit, static_cast<std::size_t>(pEnd - pStart));
    }
    // Copies a token and a tab to p and answers the position after them. It
    // copies the token's whole buffer at once, so p needs LIST_TOKEN_SIZE
    // bytes of room; what lies past the tab is overwritten by what follows.
    static char* PutField(char* p, const LIST_ROW& row, LIST_TOKEN nToken) {
        std::memcpy(p, row.szToken[nToken], LIST_TOKEN_SIZE);
        p += row.nLength[nToken];
        *p++ = '\t';
        return p;
    }

private:
    DECLARATION_KIND m_nKind;
    LIST_ROW m_row{};
    char m_szPeriodDate[LIST_DATE_SIZE] = PERIOD_DATE_NONE;
    int m_nPeriodDate = 8;
    CMemFile m_body;
};

// The sales conversion: every invoice row becomes a record with the flag 1
// when its marker begins with "#", a rate computed from amount and tax.
class CSalesListConversion : public CListConversion {
public:
    CSalesListConversion() : CListConversion(DECLARATION_SALES) {}

protected:
    void AddRow(const LIST_ROW& row) override;
};

// The purchase conversion: rows marked "#" are left out; after every ninth
// record a page break repeats the period line of the records so far.
class CPurchaseListConversion : public CListConversion {
public:
    CPurchaseListConversion() : CListConversion(DECLARATION_PURCHASE) {}

protected:
    void AddRow(const LIST_ROW& row) override;
    bool TakesRow(const LIST_ROW& row) const override { return row.szToken[LIST_MARKER][0] != '#'; }

private:
    int m_nPageCount = 0;  // records since the last page break, 0 to 8
};

// Reads the list lpszInFile (text mode, exclusive access) into conversion,
// then writes the declaration file lpszOutFile. FALSE when the list cannot
// be opened (nothing is created then) or the declaration file cannot be
// written (WriteDeclarationFile). A read error throws CFileException.
BOOL ConvertListFile(LPCSTR lpszOutFile, LPCSTR lpszInFile, CListConversion& conversion);
