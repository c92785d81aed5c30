// The purchase record of a list row: "%s\t%s\t%s\t%s\t%s\t%s\t\t\n" of
// token 2, token 3, the date, token 7 (amount), token 8 (tax) and token 6;
// after every ninth record the page break "NEW_PAGE:\n%s01\n". Line ends are
// CR LF.
#include <cstring>

#include "ListConversion.h"

namespace {

constexpr std::size_t kPurchaseRecordMax = 6 * LIST_TOKEN_SIZE + 16;
constexpr int kRecordsPerPage = 9;

}  // namespace

void CPurchaseListConversion::AddRow(const LIST_SPANS& row, const char* pDate, int nDate) {
    char* p = BeginRecord(kPurchaseRecordMax);
    p = PutField(p, row, LIST_COLUMN1);
    p = PutField(p, row, LIST_COLUMN2);
    p = PutField(p, pDate, nDate);
    p = PutField(p, row, LIST_AMOUNT);
    p = PutField(p, row, LIST_TAX);
    p = PutField(p, row, LIST_PURCHASE_TEXT);
    std::memcpy(p, "\t\r\n", 3);
    p += 3;
    EndRecord(p);

    if (++m_nPageCount == kRecordsPerPage) {
        static const char kNewPage[] = "NEW_PAGE:\r\n";
        char szPeriod[PERIOD_LINE_SIZE];
        const LPCSTR lpszPeriod = GetPeriodDate();
        const int nPeriod = FormatPeriodLine(lpszPeriod, static_cast<int>(std::strlen(lpszPeriod)), szPeriod);
        p = BeginRecord(sizeof kNewPage + PERIOD_LINE_SIZE);
        std::memcpy(p, kNewPage, sizeof kNewPage - 1);
        p += sizeof kNewPage - 1;
        std::memcpy(p, szPeriod, static_cast<std::size_t>(nPeriod - 1));  // the period line without its "\n"
        p += nPeriod - 1;
        std::memcpy(p, "\r\n", 2);
        p += 2;
        EndRecord(p);
        m_nPageCount = 0;
    }
}
