#include "ListScan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "BlockLines.h"
#include "LineShortening.h"

const int g_nListTokenMax[LIST_TOKEN_COUNT] = {15, 23, 23, 15, 23, 23, 23, 23, 23};

namespace {

// The tokens of one line, cut from its runs as they come in (LineRuns), in
// order. A run longer than its token's maximum continues as the next token.
// Once the line has nine tokens, or has ended at a NUL, later runs change
// nothing.
class LineTokens {
public:
    explicit LineTokens(const char* pText, LIST_SPANS& spans) : pText_(pText), spans_(spans) {}

    bool Open() const { return nToken_ < nLimit_; }
    // Cuts the run [nStart, nEnd) into tokens.
    void TakeRun(std::size_t nStart, std::size_t nEnd) {
        for (;;) {
            const std::size_t nMax = static_cast<std::size_t>(g_nListTokenMax[nToken_]);
            const std::size_t n = nEnd - nStart;
            spans_.pToken[nToken_] = pText_ + nStart;
            spans_.nLength[nToken_] = static_cast<int>(n < nMax ? n : nMax);
            if (++nToken_ == LIST_TOKEN_COUNT || n <= nMax) return;  // the usual run: one token
            nStart += nMax;
        }
    }
    void Close() { nLimit_ = nToken_; }
    void Reset() {
        nToken_ = 0;
        nLimit_ = LIST_TOKEN_COUNT;
    }
    // Whether the line has all nine tokens: an invoice row.
    bool IsRow() const { return nToken_ == LIST_TOKEN_COUNT; }
    int Tokens() const { return static_cast<int>(nToken_); }

private:
    const char* pText_;
    LIST_SPANS& spans_;
    // Counts of another type than the spans' lengths, so that the compiler
    // knows that storing a length leaves them as they were.
    std::size_t nToken_ = 0;
    std::size_t nLimit_ = LIST_TOKEN_COUNT;
};

// The tokens of one line of nLength bytes.
bool ScanLine(const char* pLine, std::size_t nLength, bool bPadded, ClassifyBlocksFn pfnClassify,
              LIST_SPANS& spans) {
    LineTokens line(pLine, spans);
    ScanBlockLine(pLine, nLength, bPadded, pfnClassify, line);
    spans.nTokens = line.Tokens();
    return line.IsRow();
}

std::size_t ScanLines(const char* pText, std::size_t nLength, ClassifyBlocksFn pfnClassify,
                      IListLineSink& sink) {
    LIST_SPANS spans;
    LineTokens line(pText, spans);
    return ScanBlockLines(pText, nLength, pfnClassify, line, [&] {
        if (line.IsRow()) {
            spans.nTokens = LIST_TOKEN_COUNT;
            sink.OnListRow(spans);
        } else {
            sink.OnOtherLine(line.Tokens());
        }
    });
}

}  // namespace

BOOL ScanListLine(const char* pLine, std::size_t nLength, LIST_ROW& row) {
    LIST_SPANS spans;
    if (!ScanLine(pLine, nLength, false, ClassifyBlocksOf(LIST_SCAN_WIDE), spans)) return FALSE;
    for (int i = 0; i < LIST_TOKEN_COUNT; ++i) {
        std::memcpy(row.szToken[i], spans.pToken[i], static_cast<std::size_t>(spans.nLength[i]));
        row.szToken[i][spans.nLength[i]] = '\0';
        row.nLength[i] = spans.nLength[i];
    }
    return TRUE;
}

BOOL ScanListLine(LPCSTR lpszLine, LIST_ROW& row) {
    return lpszLine != nullptr && ScanListLine(lpszLine, std::strlen(lpszLine), row);
}

BOOL ScanPaddedListLine(const char* pLine, std::size_t nLength, LIST_SPANS& spans) {
    return ScanPaddedListLineWith(LIST_SCAN_WIDE, pLine, nLength, spans);
}

BOOL ScanPaddedListLineWith(LIST_SCAN_WIDTH nWidth, const char* pLine, std::size_t nLength,
                            LIST_SPANS& spans) {
    return ScanLine(pLine, nLength, true, ClassifyBlocksOf(nWidth), spans) ? TRUE : FALSE;
}

std::size_t ScanPaddedListLines(const char* pText, std::size_t nLength, IListLineSink& sink) {
    return ScanPaddedListLinesWith(LIST_SCAN_WIDE, pText, nLength, sink);
}

std::size_t ScanPaddedListLinesWith(LIST_SCAN_WIDTH nWidth, const char* pText, std::size_t nLength,
                                    IListLineSink& sink) {
    return ScanLines(pText, nLength, ClassifyBlocksOf(nWidth), sink);
}

std::size_t ShortenListLine(char* pLine, std::size_t nLength) {
    // A run may give all nine tokens; after the ninth run nothing counts.
    static constexpr LINE_SHORTENING kList = {[](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); },
                                              ' ', LIST_TOKEN_COUNT, LIST_TOKEN_COUNT * 23, nullptr};
    return ShortenLine(pLine, nLength, kList);
}
