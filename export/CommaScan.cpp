// The comma text's scan: seven texts and an integer per line, found a block
// at a time (BlockLines.h) with the comma as one more separator.
#include "CommaScan.h"

#include <cstring>

namespace {

BOOL ScanLine(const char* pLine, std::size_t nLength, bool bPadded, COMMA_SPANS& spans) {
    CommaLineFields line(pLine, spans);
    ScanBlockLine(pLine, nLength, bPadded, CommaClassification(), line);
    return line.Finish() ? TRUE : FALSE;
}

}  // namespace

ClassifyBlocksFn CommaClassification() {
    return ClassifyBlocksOf(LIST_SCAN_WIDE, BLOCK_WHITE_SPACE_AND_COMMA);
}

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
