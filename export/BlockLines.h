// Lines and their runs of token bytes, found a block at a time: what the list
// scan (ListScan.cpp) and the comma scan (CommaScan.cpp) share. The bytes are
// classified in blocks (ListScanBlocks.h); the runs of bytes that are not
// separators, the line ends and the NUL bytes are then found with bit scans,
// and each scan makes its tokens or fields of the runs.
//
// A scan's runs class (Runs) takes the runs of one line in order:
//   bool Open() const;        whether later runs can still change the line
//   void TakeRun(nStart, nEnd);   the run [nStart, nEnd), offsets in the text
//   void Close();             the line has ended: no run comes after
//   void Reset();             makes it ready for the next line
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ListScanBlocks.h"
#include "ListScan.h"

// What one block holds, limited to the bytes inside the text: where its runs
// of bytes that are not separators start, where they end (the first byte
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
// each block's bits in order. Bytes past the text count as separators that
// end no line. A padded text (LIST_LINE_SLACK readable bytes after it) is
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
    bool Load() {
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

// The runs of one line as they come in, a block's part at a time, handed to
// Runs in order while it is open.
template <class Runs>
class LineRuns {
public:
    explicit LineRuns(Runs& runs) : runs_(runs) {}

    // Takes the run starts and ends of a block's part at offset nBlock.
    // They alternate, but for a run that went on from before (its end comes
    // first) and one that goes on past the part (its start comes last).
    void TakeRuns(std::size_t nBlock, std::uint64_t starts, std::uint64_t ends) {
        if (!runs_.Open()) return;
        if (bInRun_) {
            if (ends == 0) return;  // the run goes on
            bInRun_ = false;
            runs_.TakeRun(nRunStart_, nBlock + static_cast<std::size_t>(std::countr_zero(ends)));
            ends &= ends - 1;
        }
        for (; starts != 0 && runs_.Open(); starts &= starts - 1) {
            const std::size_t nStart = nBlock + static_cast<std::size_t>(std::countr_zero(starts));
            if (ends == 0) {
                nRunStart_ = nStart;
                bInRun_ = true;
                return;
            }
            runs_.TakeRun(nStart, nBlock + static_cast<std::size_t>(std::countr_zero(ends)));
            ends &= ends - 1;
        }
    }
    // Takes the runs of a block's part that belongs to the line: up to its
    // first NUL, if it has one, where the line ends for the scan.
    void TakePart(std::size_t nBlock, std::uint64_t starts, std::uint64_t ends, std::uint64_t nul) {
        if (nul == 0) {
            TakeRuns(nBlock, starts, ends);
            return;
        }
        const int nNul = std::countr_zero(nul);
        const std::uint64_t below = (std::uint64_t{1} << nNul) - 1;
        TakeRuns(nBlock, starts & below, ends & below);
        EndAt(nBlock + static_cast<std::size_t>(nNul));
    }
    bool Open() const { return runs_.Open(); }
    // Ends the line for the scan at nEnd: a run still open ends there, and
    // later runs are not taken.
    void EndAt(std::size_t nEnd) {
        if (bInRun_ && runs_.Open()) runs_.TakeRun(nRunStart_, nEnd);
        bInRun_ = false;
        runs_.Close();
    }
    void Reset() {
        bInRun_ = false;
        runs_.Reset();
    }

private:
    Runs& runs_;
    bool bInRun_ = false;
    std::size_t nRunStart_ = 0;
};

// Gives runs the runs of the one line of nLength bytes at pLine (padded or
// not); offsets are from pLine.
template <class Runs>
void ScanBlockLine(const char* pLine, std::size_t nLength, bool bPadded, ClassifyBlocksFn pfnClassify,
                   Runs& runs) {
    LineRuns<Runs> line(runs);
    BlockWalker walker(pLine, nLength, bPadded, pfnClassify);
    BlockBits block;
    while (line.Open() && walker.Next(block))
        line.TakePart(block.nBlock, block.starts, block.ends, block.nul);
    line.EndAt(nLength);  // the last run reaches the end of the line
}

// Gives runs the runs of each complete line (one that ends in LF) of the
// nLength bytes at pText, followed by LIST_LINE_SLACK readable bytes, and
// calls onLine() when a line has ended, before runs is reset for the next.
// Offsets are from pText. Answers the bytes taken, up to and including the
// last LF.
template <class Runs, class OnLine>
std::size_t ScanBlockLines(const char* pText, std::size_t nLength, ClassifyBlocksFn pfnClassify, Runs& runs,
                           OnLine onLine) {
    // The current line starts at nLine; its runs so far are in runs.
    std::size_t nLine = 0;
    LineRuns<Runs> line(runs);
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
            // end at the LF itself, which is a separator).
            const int nLf = std::countr_zero(lf);
            const std::uint64_t upTo = nLf == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << nLf) - 1;
            line.TakePart(nBlock, starts & upTo, ends & upTo, nul & upTo);
            onLine();
            line.Reset();
            starts &= ~upTo;
            ends &= ~upTo;
            nul &= ~upTo;
            lf &= lf - 1;
            nLine = nBlock + static_cast<std::size_t>(nLf) + 1;
        }
        // What is left of the block belongs to a line that goes on.
        line.TakePart(nBlock, starts, ends, nul);
    }
    return nLine;
}
