// The comma text's scan: seven texts and an integer per line, found a block
// at a time (BlockLines.h) with the comma as one more separator.
#include <cstring>

#include "BlockLines.h"
#include "CommaText.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The fields of one line, taken from its runs as they come in (LineRuns):
// a run for each of the seven texts, then the run the integer starts. A run
// longer than its field takes stops the scan, as does the integer's run.
class LineFields {
public:
    LineFields(const char* pText, COMMA_SPANS& spans) : pText_(pText), spans_(spans) {}

    bool Open() const { return nRun_ < nLimit_; }
    void TakeRun(std::size_t nStart, std::size_t nEnd) {
        const std::size_t n = nEnd - nStart;
        if (nRun_ == COMMA_TEXT_FIELDS) {
            pInteger_ = pText_ + nStart;
            nInteger_ = n;
            nRun_ = nLimit_ = COMMA_TEXT_FIELDS + 1;
            return;
        }
        if (n > static_cast<std::size_t>(g_nCommaFieldMax[nRun_])) {
            bTooLong_ = true;
            nLimit_ = nRun_;
            return;
        }
        spans_.pField[nRun_] = pText_ + nStart;
        spans_.nLength[nRun_] = static_cast<int>(n);
        ++nRun_;
    }
    void Close() { nLimit_ = nRun_; }
    void Reset() {
        nRun_ = 0;
        nLimit_ = COMMA_TEXT_FIELDS + 1;
        bTooLong_ = false;
    }

    // Whether the line has all eight fields; the spans say why not when it
    // has not. The integer is an optional sign and at least one digit: only
    // its sign is kept, "-0" being zero.
    bool Finish() {
        spans_.bTooLong = bTooLong_;
        spans_.nFieldsRead = static_cast<int>(nRun_ < COMMA_TEXT_FIELDS ? nRun_ : COMMA_TEXT_FIELDS);
        if (nRun_ <= COMMA_TEXT_FIELDS) return false;
        const char* p = pInteger_;
        const char* end = p + nInteger_;
        const char* digits = *p == '-' || *p == '+' ? p + 1 : p;
        if (digits == end || !IsDigit(*digits)) return false;
        bool zero = true;
        for (const char* d = digits; d < end && IsDigit(*d); ++d) zero = zero && *d == '0';
        spans_.bNegative = *p == '-' && !zero;
        return true;
    }

private:
    const char* pText_;
    COMMA_SPANS& spans_;
    std::size_t nRun_ = 0;
    std::size_t nLimit_ = COMMA_TEXT_FIELDS + 1;
    bool bTooLong_ = false;
    const char* pInteger_ = nullptr;
    std::size_t nInteger_ = 0;
};

ClassifyBlocksFn CommaClassification() {
    return ClassifyBlocksOf(LIST_SCAN_WIDE, BLOCK_WHITE_SPACE_AND_COMMA);
}

BOOL ScanLine(const char* pLine, std::size_t nLength, bool bPadded, COMMA_SPANS& spans) {
    LineFields line(pLine, spans);
    ScanBlockLine(pLine, nLength, bPadded, CommaClassification(), line);
    return line.Finish() ? TRUE : FALSE;
}

}  // namespace

BOOL ScanCommaLine(const char* pLine, std::size_t nLength, COMMA_ROW& row) {
    COMMA_SPANS spans;
    const BOOL bRow = ScanLine(pLine, nLength, false, spans);
    row.nFieldsRead = spans.nFieldsRead;
    row.bTooLong = spans.bTooLong;
    if (!bRow) return FALSE;
    for (int i = 0; i < COMMA_TEXT_FIELDS; ++i) {
        std::memcpy(row.szField[i], spans.pField[i], static_cast<std::size_t>(spans.nLength[i]));
        row.szField[i][spans.nLength[i]] = '\0';
        row.nLength[i] = spans.nLength[i];
    }
    row.bNegative = spans.bNegative;
    return TRUE;
}

BOOL ScanPaddedCommaLine(const char* pLine, std::size_t nLength, COMMA_SPANS& spans) {
    return ScanLine(pLine, nLength, true, spans);
}

std::size_t ScanPaddedCommaLines(const char* pText, std::size_t nLength, ICommaLineSink& sink) {
    COMMA_SPANS spans;
    LineFields line(pText, spans);
    return ScanBlockLines(pText, nLength, CommaClassification(), line,
                          [&] { sink.OnCommaLine(line.Finish() ? TRUE : FALSE, spans); });
}
