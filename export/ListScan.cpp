#include "ListScan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "LineShortening.h"
#include "ListScanBlocks.h"

const int g_nListTokenMax[LIST_TOKEN_COUNT] = {15, 23, 23, 15, 23, 23, 23, 23, 23};

namespace {

// What one block holds, limited to the bytes inside the text: where its runs
// of bytes that are not white space start, where they end (the first byte
// after each run; a run may go on from the block before, or into the next
// one), its LF bits and its NUL bits.
struct BlockBits {
    std::size_t nBlock;  // the block's offset in the text
    std::uint64_t starts;
    std::uint64_t ends;
    std::uint64_t lf;
    std::uint64_t nul;
};

// Classifies a text block by block, kBlocksAtOnce at a time, and hands out
// each block's bits in order. Bytes past the text count as white space that
// ends no line. A padded text (LIST_LINE_SLACK readable bytes after it) is
// classified in place; otherwise the blocks that run past its end are
// copied first.
class BlockWalker {
public:
    BlockWalker(const char* p, std::size_t nLength, bool bPadded, ClassifyBlocksFn pfnClassify)
        : p_(p), nLength_(nLength), bPadded_(bPadded), pfnClassify_(pfnClassify) {}

    // The next block's bits; false past the text.
    bool Next(BlockBits& block) {
        if (i_ == nBlocks_ && !Load()) return false;
        const std::size_t nBlock = nStart_ + kBlock * i_;
        const std::uint64_t inside =
            nLength_ - nBlock >= kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << (nLength_ - nBlock)) - 1;
        const std::uint64_t run = ~aSpaces_[i_] & inside;
        const std::uint64_t before = (run << 1) | inRun_;  // each byte's predecessor in a run
        block.nBlock = nBlock;
        block.starts = run & ~before;
        block.ends = before & ~run;
        block.lf = aLf_[i_] & inside;
        block.nul = bNul_ ? NulBits(pClassified_ + kBlock * i_) & inside : 0;
        inRun_ = run >> 63;
        ++i_;
        return true;
    }

private:
    // Classifies the next blocks; false past the text.
    bool Load();

    const char* p_;
    std::size_t nLength_;
    bool bPadded_;
    ClassifyBlocksFn pfnClassify_;
    const char* pClassified_ = nullptr;  // the bytes of the blocks at nStart_
    std::size_t nStart_ = 0;
    std::size_t nBlocks_ = 0;  // classified at nStart_
    std::size_t i_ = 0;        // the next of them
    bool bNul_ = false;
    std::uint64_t inRun_ = 0;  // 1 when the block before ended inside a run
    std::uint64_t aSpaces_[kBlocksAtOnce];
    std::uint64_t aLf_[kBlocksAtOnce];
    char aCopy_[kBlocksAtOnce * kBlock];
};

bool BlockWalker::Load() {
    nStart_ += kBlocksAtOnce * kBlock * (nBlocks_ != 0);
    if (nStart_ >= nLength_) return false;
    const std::size_t nLeft = nLength_ - nStart_;
    nBlocks_ = std::min((nLeft + kBlock - 1) / kBlock, kBlocksAtOnce);
    pClassified_ = p_ + nStart_;
    static_assert(LIST_LINE_SLACK >= kBlock);
    if (!bPadded_ && nLeft < nBlocks_ * kBlock) {
        std::memset(aCopy_, 0, sizeof aCopy_);
        std::memcpy(aCopy_, pClassified_, nLeft);
        pClassified_ = aCopy_;
    }
    bNul_ = pfnClassify_(pClassified_, nBlocks_, aSpaces_, aLf_);
    i_ = 0;
    return true;
}

// The tokens of one line, cut from its runs as they come in, in order. A
// run longer than its token's maximum continues as the next token. Once the
// line has nine tokens, or has ended at a NUL, later runs change nothing.
class LineTokens {
public:
    explicit LineTokens(const char* pText, LIST_SPANS& spans) : pText_(pText), spans_(spans) {}

    // Takes the run starts and ends of a block's part at offset nBlock.
    // They alternate, but for a run that went on from before (its end comes
    // first) and one that goes on past the part (its start comes last).
    void TakeRuns(std::size_t nBlock, std::uint64_t starts, std::uint64_t ends) {
        if (nToken_ >= nLimit_) return;
        if (bInRun_) {
            if (ends == 0) return;  // the run goes on
            bInRun_ = false;
            CutRun(nRunStart_, nBlock + static_cast<std::size_t>(std::countr_zero(ends)));
            ends &= ends - 1;
        }
        for (; starts != 0 && nToken_ < nLimit_; starts &= starts - 1) {
            const std::size_t nStart = nBlock + static_cast<std::size_t>(std::countr_zero(starts));
            if (ends == 0) {
                nRunStart_ = nStart;
                bInRun_ = true;
                return;
            }
            CutRun(nStart, nBlock + static_cast<std::size_t>(std::countr_zero(ends)));
            ends &= ends - 1;
        }
    }
    // Whether later runs can still change the tokens.
    bool Open() const { return nToken_ < nLimit_; }
    // Ends the line for the scan at nEnd: a run still open ends there, and
    // later runs are not taken.
    void EndAt(std::size_t nEnd) {
        if (bInRun_ && nToken_ < nLimit_) CutRun(nRunStart_, nEnd);
        bInRun_ = false;
        nLimit_ = nToken_;
    }
    // Whether the line has all nine tokens: an invoice row.
    bool IsRow() const { return nToken_ == LIST_TOKEN_COUNT; }
    int Tokens() const { return static_cast<int>(nToken_); }
    // Makes it ready for the next line.
    void Reset() {
        nToken_ = 0;
        nLimit_ = LIST_TOKEN_COUNT;
        bInRun_ = false;
    }

private:
    // Cuts the run [nStart, nEnd) into tokens.
    void CutRun(std::size_t nStart, std::size_t nEnd) {
        for (;;) {
            const std::size_t nMax = static_cast<std::size_t>(g_nListTokenMax[nToken_]);
            const std::size_t n = nEnd - nStart;
            spans_.pToken[nToken_] = pText_ + nStart;
            spans_.nLength[nToken_] = static_cast<int>(n < nMax ? n : nMax);
            if (++nToken_ == LIST_TOKEN_COUNT || n <= nMax) return;  // the usual run: one token
            nStart += nMax;
        }
    }

    const char* pText_;
    LIST_SPANS& spans_;
    // Counts of another type than the spans' lengths, so that the compiler
    // knows that storing a length leaves them as they were.
    std::size_t nToken_ = 0;
    std::size_t nLimit_ = LIST_TOKEN_COUNT;
    bool bInRun_ = false;
    std::size_t nRunStart_ = 0;
};

// The bits below bit n.
inline std::uint64_t Below(int n) { return (std::uint64_t{1} << n) - 1; }

// Takes the runs of a block's part that belongs to the line: up to its
// first NUL, if it has one, where the line ends for the scan.
inline void TakeLinePart(LineTokens& line, std::size_t nBlock, std::uint64_t starts, std::uint64_t ends,
                         std::uint64_t nul) {
    if (nul == 0) {
        line.TakeRuns(nBlock, starts, ends);
        return;
    }
    const int nNul = std::countr_zero(nul);
    line.TakeRuns(nBlock, starts & Below(nNul), ends & Below(nNul));
    line.EndAt(nBlock + static_cast<std::size_t>(nNul));
}

// The tokens of one line of nLength bytes.
bool ScanLine(const char* pLine, std::size_t nLength, bool bPadded, ClassifyBlocksFn pfnClassify,
              LIST_SPANS& spans) {
    LineTokens line(pLine, spans);
    BlockWalker walker(pLine, nLength, bPadded, pfnClassify);
    BlockBits block;
    while (line.Open() && walker.Next(block))
        TakeLinePart(line, block.nBlock, block.starts, block.ends, block.nul);
    line.EndAt(nLength);  // the last run reaches the end of the line
    spans.nTokens = line.Tokens();
    return line.IsRow();
}

std::size_t ScanLines(const char* pText, std::size_t nLength, ClassifyBlocksFn pfnClassify,
                      IListLineSink& sink) {
    // The current line starts at nLine; its tokens so far are in line.
    std::size_t nLine = 0;
    LIST_SPANS spans;
    LineTokens line(pText, spans);
    BlockWalker walker(pText, nLength, true, pfnClassify);
    BlockBits block;
    while (walker.Next(block)) {
        const std::size_t nBlock = block.nBlock;
        std::uint64_t starts = block.starts;
        std::uint64_t ends = block.ends;
        std::uint64_t lf = block.lf;
        std::uint64_t nul = block.nul;
        while (lf != 0) {
            // The bits up to the LF belong to the line it ends (a run may
            // end at the LF itself, which is white space).
            const int nLf = std::countr_zero(lf);
            const std::uint64_t upTo = nLf == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << nLf) - 1;
            TakeLinePart(line, nBlock, starts & upTo, ends & upTo, nul & upTo);
            if (line.IsRow()) {
                spans.nTokens = LIST_TOKEN_COUNT;
                sink.OnListRow(spans);
            } else {
                sink.OnOtherLine(line.Tokens());
            }
            line.Reset();
            starts &= ~upTo;
            ends &= ~upTo;
            nul &= ~upTo;
            lf &= lf - 1;
            nLine = nBlock + static_cast<std::size_t>(nLf) + 1;
        }
        // What is left of the block belongs to a line that goes on.
        TakeLinePart(line, nBlock, starts, ends, nul);
    }
    return nLine;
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
