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

void CPurchaseListConversion::BuildRow(CListRecords& records, const LIST_SPANS& row, const char* pDate,
                                       int nDate) const {
    char* p = records.BeginRecord(kPurchaseRecordMax);
    p = PutField(p, row, LIST_COLUMN1);
    p = PutField(p, row, LIST_COLUMN2);
    p = PutField(p, pDate, nDate);
    p = PutField(p, row, LIST_AMOUNT);
    p = PutField(p, row, LIST_TAX);
    p = PutField(p, row, LIST_PURCHASE_TEXT);
    std::memcpy(p, "\t\r\n", 3);
    p += 3;
    records.EndRecord(p);
    records.MarkRecordEnd();
}

// The page breaks depend on the records of the pieces before: how many
// records the last page has, and the period date so far. The records go out
// a page at a time, each followed by its page break.
void CPurchaseListConversion::Deliver(CListRecords& records, IListRecordSink& sink) {
    static const char kNewPage[] = "NEW_PAGE:\r\n";
    const char* const pData = records.GetData();
    const std::size_t nRecords = records.m_ends.size();
    std::size_t nFrom = 0;
    std::size_t nRise = 0;
    // The record that ends the current page: the ninth since the last break.
    for (std::size_t r = static_cast<std::size_t>(kRecordsPerPage - 1 - m_nPageCount); r < nRecords;
         r += kRecordsPerPage) {
        for (; nRise < records.m_rises.size() && records.m_rises[nRise].nRecord <= r; ++nRise) {
            const LIST_PERIOD& rise = records.m_rises[nRise].period;
            RaisePeriodDate(m_period, rise.szDate, rise.nDate);
        }
        const std::size_t nEnd = records.m_ends[r];
        char szPage[sizeof kNewPage + PERIOD_LINE_SIZE];
        std::memcpy(szPage, kNewPage, sizeof kNewPage - 1);
        char szPeriod[PERIOD_LINE_SIZE];
        const int nPeriod = FormatPeriodLine(m_period.szDate, m_period.nDate, szPeriod);
        std::memcpy(szPage + sizeof kNewPage - 1, szPeriod,
                    static_cast<std::size_t>(nPeriod - 1));  // without "\n"
        std::memcpy(szPage + sizeof kNewPage - 1 + nPeriod - 1, "\r\n", 2);
        sink.OnRecords(pData + nFrom, nEnd - nFrom);
        sink.OnRecords(szPage, sizeof kNewPage - 1 + static_cast<std::size_t>(nPeriod) + 1);
        nFrom = nEnd;
    }
    RaisePeriodDate(m_period, records.m_period.szDate, records.m_period.nDate);
    if (records.GetLength() > nFrom) sink.OnRecords(pData + nFrom, records.GetLength() - nFrom);
    m_nPageCount = static_cast<int>((static_cast<std::size_t>(m_nPageCount) + nRecords) % kRecordsPerPage);
    records.Reset();
}
