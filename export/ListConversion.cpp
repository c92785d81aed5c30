#include "ListConversion.h"

#include <cstring>

#include "DateRange.h"

namespace {

// A piece's records start with room for this much; a piece of the list
// usually gives fewer bytes of records than it has.
constexpr std::size_t kRecordRoom = 512 * 1024;

}  // namespace

bool RaisePeriodDate(LIST_PERIOD& period, const char* pDate, int nDate) {
    // The usual case, eight bytes each, is compared in one piece.
    const bool bRises = nDate == 8 && period.nDate == 8
                            ? DateWord(pDate) > DateWord(period.szDate)
                            : CompareDates(pDate, static_cast<std::size_t>(nDate), period.szDate,
                                           static_cast<std::size_t>(period.nDate)) > 0;
    if (!bRises) return false;
    std::memcpy(period.szDate, pDate, static_cast<std::size_t>(nDate));
    period.szDate[nDate] = '\0';
    period.nDate = nDate;
    return true;
}

CListRecords::CListRecords() : m_pBuffer(std::make_unique_for_overwrite<char[]>(kRecordRoom)) {
    m_pNext = m_pBuffer.get();
    m_pRoomEnd = m_pNext + kRecordRoom;
}

void CListRecords::Reset() {
    m_pNext = m_pBuffer.get();
    m_period = LIST_PERIOD{};
    m_bDated = false;
    m_rises.clear();
    m_ends.clear();
    m_tally.Reset();
}

void CListRecords::Grow(std::size_t nMax) {
    // Only a piece of unusually short rows needs more: twice the room.
    const std::size_t nBuilt = GetLength();
    const std::size_t nSize = 2 * (static_cast<std::size_t>(m_pRoomEnd - m_pBuffer.get()) + nMax);
    auto pBuffer = std::make_unique_for_overwrite<char[]>(nSize);
    std::memcpy(pBuffer.get(), m_pBuffer.get(), nBuilt);
    m_pBuffer = std::move(pBuffer);
    m_pNext = m_pBuffer.get() + nBuilt;
    m_pRoomEnd = m_pBuffer.get() + nSize;
}

// Hands the rows a scan finds to the conversion, with the records they go to.
class CListConversion::CRowSink : public IListLineSink {
public:
    CRowSink(const CListConversion& conversion, CListRecords& records)
        : m_conversion(conversion), m_records(records) {}
    void OnListRow(const LIST_SPANS& spans) override { m_conversion.BuildListRow(m_records, spans); }
    void OnOtherLine(int nTokens) override { m_records.m_tally.CountSkip(LINE_FEW_TOKENS, nTokens); }

private:
    const CListConversion& m_conversion;
    CListRecords& m_records;
};

std::size_t CListConversion::BuildLines(CListRecords& records, const char* pText, std::size_t nLength) const {
    CRowSink sink(*this, records);
    return ScanPaddedListLines(pText, nLength, sink);
}

void CListConversion::BuildLine(CListRecords& records, const char* pLine, std::size_t nLength) const {
    LIST_SPANS row;
    if (ScanPaddedListLine(pLine, nLength, row))
        BuildListRow(records, row);
    else
        records.m_tally.CountSkip(LINE_FEW_TOKENS, row.nTokens);
}

void CListConversion::BuildListRow(CListRecords& records, const LIST_SPANS& row) const {
    if (!TakesRow(row)) {
        records.m_tally.CountSkip(LINE_MARKED);
        return;
    }
    // The date token has at most 15 bytes; the line's slack covers the copy.
    char szDate[LIST_TOKEN_SIZE];
    std::memcpy(szDate, row.pToken[LIST_DATE], LIST_DATE_SIZE);
    szDate[row.nLength[LIST_DATE]] = '\0';
    int nDate = row.nLength[LIST_DATE];
    if (nDate != 8) nDate = NormalizeListDate(szDate, nDate);  // eight bytes stay as they are
    if (RaisePeriodDate(records.m_period, szDate, nDate))
        records.m_rises.push_back(
            {static_cast<std::uint32_t>(records.m_tally.GetRecords()), records.m_period});
    BuildRow(records, row, szDate, nDate);
    records.m_tally.CountRecord();
}

void CListConversion::Deliver(CListRecords& records, IListRecordSink& sink) {
    RaisePeriodDate(m_period, records.m_period.szDate, records.m_period.nDate);
    if (records.GetLength() > 0) sink.OnRecords(records.GetData(), records.GetLength());
    records.Reset();
}
