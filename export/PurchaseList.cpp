// The purchase record of a list row: "%s\t%s\t%s\t%s\t%s\t%s\t\t\n" of
// token 2, token 3, the date, token 7 (amount), token 8 (tax) and token 6;
// after every ninth record the page break "NEW_PAGE:\n%s01\n".
#include <cstring>

#include "ListConversion.h"

namespace {

constexpr std::size_t kPurchaseRecordMax = 6 * LIST_TOKEN_SIZE + 16;
constexpr int kRecordsPerPage = 9;

}  // namespace

void CPurchaseListConversion::AddRow(const LIST_ROW& row) {
    char* const record = BeginRecord(kPurchaseRecordMax);
    char* p = record;
    p = PutField(p, row, LIST_COLUMN1);
    p = PutField(p, row, LIST_COLUMN2);
    p = PutField(p, row, LIST_DATE);
    p = PutField(p, row, LIST_AMOUNT);
    p = PutField(p, row, LIST_TAX);
    p = PutField(p, row, LIST_PURCHASE_TEXT);
    std::memcpy(p, "\t\n", 2);
    p += 2;
    EndRecord(record, p);

    if (++m_nPageCount == kRecordsPerPage) {
        static const char kNewPage[] = "NEW_PAGE:\n";
        char szPeriod[PERIOD_LINE_SIZE];
        const LPCSTR lpszPeriod = GetPeriodDate();
        const int nPeriod = FormatPeriodLine(lpszPeriod, static_cast<int>(std::strlen(lpszPeriod)), szPeriod);
        AppendToBody(kNewPage, sizeof kNewPage - 1);
        AppendToBody(szPeriod, static_cast<std::size_t>(nPeriod));
        m_nPageCount = 0;
    }
}
