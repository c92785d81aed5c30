#include "ListConversion.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "ExportTrace.h"

namespace {

// Records are handed to the sink in pieces of at most this size: small
// enough to stay in the processor's cache, large enough that the calls to
// the OS cost little.
constexpr std::size_t kRecordBuffer = 64 * 1024;

// The list is read in pieces of this size, small enough to stay in the
// processor's cache while its lines are scanned and large enough that the
// calls to the OS cost little. A line longer than the buffer is shortened.
constexpr std::size_t kListPiece = 256 * 1024;
static_assert(LIST_SHORT_LINE < kListPiece);

}  // namespace

CListConversion::CListConversion(DECLARATION_KIND nKind)
    : m_nKind(nKind), m_pRecords(std::make_unique<char[]>(kRecordBuffer)) {
    m_pNext = m_pRecords.get();
    m_pRoomEnd = m_pNext + kRecordBuffer;
}

void CListConversion::AddLine(const char* pLine, std::size_t nLength) {
    if (m_nLineCopySize < nLength + LIST_LINE_SLACK) {
        m_nLineCopySize = std::max(nLength + LIST_LINE_SLACK, std::size_t{1024});
        m_pLineCopy = std::make_unique<char[]>(m_nLineCopySize);
    }
    if (nLength > 0) std::memcpy(m_pLineCopy.get(), pLine, nLength);
    AddPaddedLine(m_pLineCopy.get(), nLength);
}

void CListConversion::AddPaddedLine(const char* pLine, std::size_t nLength) {
    LIST_SPANS row;
    if (ScanPaddedListLine(pLine, nLength, row)) OnListRow(row);
}

void CListConversion::OnListRow(const LIST_SPANS& row) {
    if (!TakesRow(row)) return;
    // The date token has at most 15 bytes; the line's slack covers the copy.
    char szDate[LIST_TOKEN_SIZE];
    std::memcpy(szDate, row.pToken[LIST_DATE], LIST_DATE_SIZE);
    szDate[row.nLength[LIST_DATE]] = '\0';
    int nDate = row.nLength[LIST_DATE];
    if (nDate != 8) nDate = NormalizeListDate(szDate, nDate);  // eight bytes stay as they are
    UpdatePeriodDate(szDate, nDate);
    AddRow(row, szDate, nDate);
}

void CListConversion::UpdatePeriodDate(const char* pDate, int nDate) {
    // Byte by byte, unsigned; a text that is a prefix of the other is smaller.
    int c = 0;
    if (nDate == 8 && m_nPeriodDate == 8) {
        // The usual case, compared in one piece: as big-endian numbers, the
        // eight bytes order as memcmp orders them.
        std::uint64_t nNew = 0;
        std::uint64_t nOld = 0;
        std::memcpy(&nNew, pDate, 8);
        std::memcpy(&nOld, m_szPeriodDate, 8);
        if constexpr (std::endian::native == std::endian::little) {
            nNew = __builtin_bswap64(nNew);
            nOld = __builtin_bswap64(nOld);
        }
        if (nNew <= nOld) return;
        c = 1;
    } else {
        const int nCommon = nDate < m_nPeriodDate ? nDate : m_nPeriodDate;
        c = std::memcmp(pDate, m_szPeriodDate, static_cast<std::size_t>(nCommon));
        if (c == 0) c = nDate > m_nPeriodDate ? 1 : 0;
    }
    if (c > 0) {
        std::memcpy(m_szPeriodDate, pDate, static_cast<std::size_t>(nDate));
        m_szPeriodDate[nDate] = '\0';
        m_nPeriodDate = nDate;
    }
}

void CListConversion::FlushRecords() {
    const std::size_t nBuilt = static_cast<std::size_t>(m_pNext - m_pRecords.get());
    if (nBuilt > 0 && m_pSink != nullptr) m_pSink->OnRecords(m_pRecords.get(), nBuilt);
    m_pNext = m_pRecords.get();
}

namespace {

// Takes the records into the declaration file. The first write error ends
// the writing: the declaration is then not committed.
class CDeclarationBody : public IListRecordSink {
public:
    explicit CDeclarationBody(CDeclarationFile& file) : m_file(file) {}
    void OnRecords(const char* pRecords, std::size_t nLength) override {
        if (m_bFailed) return;
        try {
            m_file.Write(pRecords, nLength);
        } catch (const CFileException&) {
            m_bFailed = true;
        }
    }
    bool Failed() const { return m_bFailed; }

private:
    CDeclarationFile& m_file;
    bool m_bFailed = false;
};

}  // namespace

BOOL ConvertListFile(LPCSTR lpszOutFile, LPCSTR lpszInFile, CListConversion& conversion) {
    CFile list;
    CFileException error;
    if (!list.Open(lpszInFile, CFile::modeRead | CFile::shareExclusive, &error)) {
        ExportTrace("cannot open the list \"%s\": %s", TraceText(lpszInFile),
                    static_cast<LPCSTR>(error.GetErrorMessage()));
        return FALSE;
    }
    CDeclarationFile declaration(conversion.GetKind());
    if (!declaration.Create(lpszOutFile, TRUE)) {
        ExportTrace("cannot write the declaration \"%s\"", TraceText(lpszOutFile));
        return FALSE;
    }
    CDeclarationBody body(declaration);
    conversion.SetRecordSink(&body);
    struct SinkScope {
        CListConversion& conversion;
        ~SinkScope() { conversion.SetRecordSink(nullptr); }
    } sinkScope{conversion};

    // The buffer holds [0, nFill) of the list, lines not yet taken start at
    // nPos; LIST_LINE_SLACK bytes after it let the scan look past a line's end.
    const std::size_t nSize = kListPiece;
    auto buffer = std::make_unique<char[]>(nSize + LIST_LINE_SLACK);
    std::size_t nFill = 0;
    std::size_t nPos = 0;
    bool bEnd = false;
    for (;;) {
        nPos += conversion.AddPaddedLines(buffer.get() + nPos, nFill - nPos);
        const char* const p = buffer.get() + nPos;
        if (bEnd) {
            if (nPos < nFill) conversion.AddPaddedLine(p, nFill - nPos);  // the last line, without LF
            break;
        }
        // Keep the start of the line that the buffer cut, and read on after it.
        std::size_t nKeep = nFill - nPos;
        if (nKeep == nSize) {
            // One line fills the buffer: only what can still become one of its
            // nine tokens is kept, so that memory stays bounded however long it is.
            nKeep = ShortenListLine(buffer.get(), nKeep);
        } else if (nKeep > 0) {
            std::memmove(buffer.get(), buffer.get() + nPos, nKeep);
        }
        nPos = 0;
        const std::size_t nRead = list.Read(buffer.get() + nKeep, nSize - nKeep);
        nFill = nKeep + nRead;
        bEnd = nRead == 0;
    }
    buffer.reset();
    list.Close();
    conversion.FlushRecords();
    if (body.Failed() || !declaration.Commit(conversion.GetPeriodDate())) {
        ExportTrace("cannot write the declaration \"%s\"", TraceText(lpszOutFile));
        return FALSE;
    }
    return TRUE;
}
