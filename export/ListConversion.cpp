#include "ListConversion.h"

#include <cstring>

void CListConversion::AddLine(const char* pLine, std::size_t nLength) {
    if (!ScanListLine(pLine, nLength, m_row) || !TakesRow(m_row)) return;
    m_row.nLength[LIST_DATE] = NormalizeListDate(m_row.szToken[LIST_DATE], m_row.nLength[LIST_DATE]);
    UpdatePeriodDate(m_row.szToken[LIST_DATE], m_row.nLength[LIST_DATE]);
    AddRow(m_row);
}

void CListConversion::UpdatePeriodDate(const char* pDate, int nDate) {
    // Byte by byte, unsigned; a text that is a prefix of the other is smaller.
    const int nCommon = nDate < m_nPeriodDate ? nDate : m_nPeriodDate;
    const int c = std::memcmp(pDate, m_szPeriodDate, static_cast<std::size_t>(nCommon));
    if (c > 0 || (c == 0 && nDate > m_nPeriodDate)) {
        std::memcpy(m_szPeriodDate, pDate, static_cast<std::size_t>(nDate));
        m_szPeriodDate[nDate] = '\0';
        m_nPeriodDate = nDate;
    }
}

BOOL ConvertListFile(LPCSTR lpszOutFile, LPCSTR lpszInFile, CListConversion& conversion) {
    CStdioFile list;
    if (!list.Open(lpszInFile, CFile::modeRead | CFile::shareExclusive | CFile::typeText)) return FALSE;
    CString strLine;
    while (list.ReadString(strLine)) {
        conversion.AddLine(strLine, static_cast<std::size_t>(strLine.GetLength()));
    }
    list.Close();
    return WriteDeclarationFile(lpszOutFile, conversion.GetKind(), conversion.GetPeriodDate(),
                                conversion.GetBody());
}
