// The sales record of a list row:
// "%s\t%s\t%s\t%s\t%.2f\t%s\t%s\t%s\t\t\n" of token 2, token 3, the date,
// token 7 (amount), the rate, token 8 (tax), token 5 and the flag, with the
// line end as CR LF.
#include <cstring>

#include "ListConversion.h"
#include "ListRate.h"

namespace {

// Nine tokens of at most 23 bytes, a rate of at most 31, tabs and line end.
constexpr std::size_t kSalesRecordMax = 9 * LIST_TOKEN_SIZE + RATE_TEXT_SIZE + 16;

}  // namespace

void CSalesListConversion::BuildRow(CListRecords& records, const LIST_SPANS& row, const char* pDate,
                                    int nDate) const {
    char szRate[RATE_TEXT_SIZE] = {};
    const int nRate =
        FormatListRatePadded(row.pToken[LIST_AMOUNT], static_cast<std::size_t>(row.nLength[LIST_AMOUNT]),
                             row.pToken[LIST_TAX], static_cast<std::size_t>(row.nLength[LIST_TAX]), szRate);
    char* p = records.BeginRecord(kSalesRecordMax);
    p = PutField(p, row, LIST_COLUMN1);
    p = PutField(p, row, LIST_COLUMN2);
    p = PutField(p, pDate, nDate);
    p = PutField(p, row, LIST_AMOUNT);
    std::memcpy(p, szRate, RATE_TEXT_SIZE);  // in one piece, like the fields
    p += nRate;
    *p++ = '\t';
    p = PutField(p, row, LIST_TAX);
    p = PutField(p, row, LIST_SALES_TEXT);
    *p++ = row.pToken[LIST_MARKER][0] == '#' ? '1' : '0';
    std::memcpy(p, "\t\t\r\n", 4);
    p += 4;
    records.EndRecord(p);
}
