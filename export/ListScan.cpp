#include "ListScan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LIST_SCAN_SSE2 1
#endif

const int g_nListTokenMax[LIST_TOKEN_COUNT] = {15, 23, 23, 15, 23, 23, 23, 23, 23};

namespace {

// The line is looked at in blocks of 64 bytes: for each block, one bit per
// byte says whether it is white space, and another whether it ends a token
// (white space or NUL). Tokens are then found with bit scans.
constexpr std::size_t kBlock = 64;

struct BlockMasks {
    std::uint64_t spaces;
    std::uint64_t stops;
};

#if defined(LIST_SCAN_SSE2)
BlockMasks Classify(const char* p) {
    BlockMasks masks{0, 0};
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
        const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8('\t'));  // tab..CR become 0..4
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(4)), shifted);
        const __m128i space = _mm_or_si128(blank, control);
        const __m128i nul = _mm_cmpeq_epi8(v, _mm_setzero_si128());
        masks.spaces |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(space)))
                        << (16 * i);
        masks.stops |=
            static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(space, nul))))
            << (16 * i);
    }
    return masks;
}
#else
// The blank and the other ASCII white-space bytes: tab, LF, VT, FF, CR.
bool IsListSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

BlockMasks Classify(const char* p) {
    BlockMasks masks{0, 0};
    for (std::size_t i = 0; i < kBlock; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (IsListSpace(c)) masks.spaces |= std::uint64_t{1} << i;
        if (IsListSpace(c) || c == '\0') masks.stops |= std::uint64_t{1} << i;
    }
    return masks;
}
#endif

// Walks one line block by block. Bytes past the end of the line read as NUL.
// With kPadded the line is followed by LIST_LINE_SLACK readable bytes, so a
// block that runs past its end is classified in place and the bits past the
// end are then set as for NUL bytes; otherwise such a block is copied first.
template <bool kPadded>
class LineBlocks {
public:
    LineBlocks(const char* pLine, std::size_t nLength) : m_pLine(pLine), m_nLength(nLength) { Load(0); }

    // The offset of the first byte at or after nPos that is not white space
    // (a NUL, or the end of the line, included).
    std::size_t SkipSpaces(std::size_t nPos) {
        for (;;) {
            if (nPos >= m_nLength) return m_nLength;
            if (nPos >= m_nStart + kBlock) Load(nPos);
            const std::uint64_t other = ~m_masks.spaces >> (nPos - m_nStart);
            if (other != 0) return nPos + static_cast<std::size_t>(std::countr_zero(other));
            nPos = m_nStart + kBlock;
        }
    }

    // The offset of the first white-space or NUL byte at or after nPos, at
    // most nLimit (which lies within the line).
    std::size_t TokenEnd(std::size_t nPos, std::size_t nLimit) {
        for (;;) {
            if (nPos >= nLimit) return nLimit;
            if (nPos >= m_nStart + kBlock) Load(nPos);
            const std::uint64_t stop = m_masks.stops >> (nPos - m_nStart);
            if (stop != 0) {
                const std::size_t nEnd = nPos + static_cast<std::size_t>(std::countr_zero(stop));
                return nEnd < nLimit ? nEnd : nLimit;
            }
            nPos = m_nStart + kBlock;
        }
    }

private:
    // Classifies the block that starts at nStart.
    void Load(std::size_t nStart) {
        m_nStart = nStart;
        if (m_nLength - nStart >= kBlock) {
            m_masks = Classify(m_pLine + nStart);
        } else if constexpr (kPadded) {
            static_assert(LIST_LINE_SLACK >= kBlock);
            m_masks = Classify(m_pLine + nStart);
            const std::uint64_t inside = (std::uint64_t{1} << (m_nLength - nStart)) - 1;
            m_masks.spaces &= inside;
            m_masks.stops |= ~inside;
        } else {
            char padded[kBlock] = {};
            if (m_nLength > nStart)
                std::memcpy(padded, m_pLine + nStart,
                            m_nLength - nStart);  // an empty line may have no bytes at all
            m_masks = Classify(padded);
        }
    }

    const char* m_pLine;
    std::size_t m_nLength;
    std::size_t m_nStart = 0;
    BlockMasks m_masks{0, 0};
};

// Finds the nine tokens of the line; FALSE when it has fewer.
template <bool kPadded>
bool ScanTokens(const char* pLine, std::size_t nLength, LIST_SPANS& spans) {
    LineBlocks<kPadded> blocks(pLine, nLength);
    std::size_t nPos = 0;
    for (int i = 0; i < LIST_TOKEN_COUNT; ++i) {
        const std::size_t nStart = blocks.SkipSpaces(nPos);
        if (nStart == nLength || pLine[nStart] == '\0') return false;
        const std::size_t nMax = static_cast<std::size_t>(g_nListTokenMax[i]);
        nPos = blocks.TokenEnd(nStart, nLength - nStart > nMax ? nStart + nMax : nLength);
        spans.pToken[i] = pLine + nStart;
        spans.nLength[i] = static_cast<int>(nPos - nStart);
    }
    return true;
}

enum class RunsResult { kRow, kNoRow, kIrregular };

// Blocks are classified this many at a time.
constexpr std::size_t kBlocksAtOnce = 4;

// Classifies nBlocks (1 to kBlocksAtOnce) consecutive blocks from p: the
// white-space bits of block i in aSpaces[i], its LF bits in aLf[i]. Answers
// whether any of their bytes is NUL (the bytes past a line's end included).
using ClassifyBlocksFn = bool (*)(const char* p, std::size_t nBlocks, std::uint64_t* aSpaces,
                                  std::uint64_t* aLf);

bool ClassifyBlocksNarrow(const char* p, std::size_t nBlocks, std::uint64_t* aSpaces, std::uint64_t* aLf) {
    bool bNul = false;
    for (std::size_t i = 0; i < nBlocks; ++i) {
        const char* const pBlock = p + kBlock * i;
        const BlockMasks masks = Classify(pBlock);
        aSpaces[i] = masks.spaces;
        bNul |= (masks.stops & ~masks.spaces) != 0;
        std::uint64_t lf = 0;
#if defined(LIST_SCAN_SSE2)
        for (int j = 0; j < 4; ++j) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBlock + 16 * j));
            lf |= static_cast<std::uint64_t>(
                      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))))
                  << (16 * j);
        }
#else
        for (std::size_t j = 0; j < kBlock; ++j) lf |= std::uint64_t{pBlock[j] == '\n'} << j;
#endif
        aLf[i] = lf;
    }
    return bNul;
}

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

// The same with 32-byte vectors, on processors that have them: a third of
// the instructions.
[[gnu::target("avx2")]] bool ClassifyBlocksAvx2(const char* p, std::size_t nBlocks, std::uint64_t* aSpaces,
                                                std::uint64_t* aLf) {
    __m256i nul = _mm256_setzero_si256();
    for (std::size_t i = 0; i < nBlocks; ++i) {
        std::uint64_t spaces = 0;
        std::uint64_t lf = 0;
        for (int j = 0; j < 2; ++j) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + kBlock * i + 32 * j));
            const __m256i blank = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(' '));
            const __m256i shifted = _mm256_sub_epi8(v, _mm256_set1_epi8('\t'));  // tab..CR become 0..4
            const __m256i control = _mm256_cmpeq_epi8(_mm256_min_epu8(shifted, _mm256_set1_epi8(4)), shifted);
            spaces |= static_cast<std::uint64_t>(
                          static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(blank, control))))
                      << (32 * j);
            lf |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                      _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')))))
                  << (32 * j);
            nul = _mm256_or_si256(nul, _mm256_cmpeq_epi8(v, _mm256_setzero_si256()));
        }
        aSpaces[i] = spaces;
        aLf[i] = lf;
    }
    return _mm256_movemask_epi8(nul) != 0;
}

ClassifyBlocksFn WidestClassifyBlocks() {
    return __builtin_cpu_supports("avx2") ? ClassifyBlocksAvx2 : ClassifyBlocksNarrow;
}
#else
ClassifyBlocksFn WidestClassifyBlocks() { return ClassifyBlocksNarrow; }
#endif

ClassifyBlocksFn g_pfnClassifyBlocks = WidestClassifyBlocks();

// Run edges of a line: a start, then its end, alternately; only the first
// 2 * LIST_TOKEN_COUNT matter.
constexpr std::size_t kEdges = 2 * LIST_TOKEN_COUNT;

// Appends the offsets (nBase + bit number) of the bits of edges to aEdge at
// nEdges, answering the new count.
inline std::size_t AppendEdges(std::uint32_t* aEdge, std::size_t nEdges, std::uint32_t nBase,
                               std::uint64_t edges) {
    for (; edges != 0; edges &= edges - 1)
        aEdge[nEdges++] = nBase + static_cast<std::uint32_t>(std::countr_zero(edges));
    return nEdges;
}

// What one block of a padded text holds, limited to the bytes inside the
// text: the edges of its runs of bytes that are not white space (the bits
// where a run starts or ends; a run may go on from the block before), its LF
// bits, and its NUL bits.
struct BlockBits {
    std::size_t nBlock;  // the block's offset in the text
    std::uint64_t edges;
    std::uint64_t lf;
    std::uint64_t nul;
};

// Classifies a padded text block by block, kBlocksAtOnce at a time, and
// hands out each block's bits in order. Bytes past the text count as white
// space that ends no line.
class BlockWalker {
public:
    BlockWalker(const char* p, std::size_t nLength) : p_(p), nLength_(nLength) {}

    // The next block's bits; false past the text.
    bool Next(BlockBits& block) {
        if (i_ == nBlocks_) {
            nStart_ += kBlocksAtOnce * kBlock * (nBlocks_ != 0);
            if (nStart_ >= nLength_) return false;
            nBlocks_ = std::min((nLength_ - nStart_ + kBlock - 1) / kBlock, kBlocksAtOnce);
            bNul_ = g_pfnClassifyBlocks(p_ + nStart_, nBlocks_, aSpaces_, aLf_);
            i_ = 0;
        }
        const std::size_t nBlock = nStart_ + kBlock * i_;
        const std::uint64_t inside =
            nLength_ - nBlock >= kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << (nLength_ - nBlock)) - 1;
        const std::uint64_t run = ~aSpaces_[i_] & inside;
        block.nBlock = nBlock;
        block.edges = run ^ ((run << 1) | inRun_);
        block.lf = aLf_[i_] & inside;
        block.nul = 0;
        if (bNul_) {
            const BlockMasks masks = Classify(p_ + nBlock);
            block.nul = masks.stops & ~masks.spaces & inside;
        }
        inRun_ = run >> 63;
        ++i_;
        return true;
    }

private:
    const char* p_;
    std::size_t nLength_;
    std::size_t nStart_ = 0;
    std::size_t nBlocks_ = 0;  // classified at nStart_
    std::size_t i_ = 0;        // the next of them
    bool bNul_ = false;
    std::uint64_t inRun_ = 0;  // 1 when the block before ended inside a run
    std::uint64_t aSpaces_[kBlocksAtOnce];
    std::uint64_t aLf_[kBlocksAtOnce];
};

// Turns the first run edges of a line (nEdges of them, an even number, at
// offsets from pLine) into its tokens. kRow when there are nine runs, none
// longer than its token's maximum; kIrregular when a run is longer.
template <class Edge>
RunsResult RunsToTokens(const char* pLine, const Edge* aEdge, std::size_t nEdges, LIST_SPANS& spans) {
    if (nEdges >= kEdges) {  // the usual line, in one straight piece
        bool bLong = false;
#pragma GCC unroll 9
        for (std::size_t i = 0; i < LIST_TOKEN_COUNT; ++i) {
            const std::size_t n = aEdge[2 * i + 1] - aEdge[2 * i];
            bLong |= n > static_cast<std::size_t>(g_nListTokenMax[i]);
            spans.pToken[i] = pLine + aEdge[2 * i];
            spans.nLength[i] = static_cast<int>(n);
        }
        return bLong ? RunsResult::kIrregular : RunsResult::kRow;
    }
    const std::size_t nRuns = std::min(nEdges / 2, std::size_t{LIST_TOKEN_COUNT});
    bool bLong = false;
    for (std::size_t i = 0; i < nRuns; ++i) {
        const std::size_t n = aEdge[2 * i + 1] - aEdge[2 * i];
        bLong |= n > static_cast<std::size_t>(g_nListTokenMax[i]);
        spans.pToken[i] = pLine + aEdge[2 * i];
        spans.nLength[i] = static_cast<int>(n);
    }
    if (bLong) return RunsResult::kIrregular;
    return nRuns == LIST_TOKEN_COUNT ? RunsResult::kRow : RunsResult::kNoRow;
}

// The usual line has no NUL byte and no run of non-white-space bytes longer
// than its token's maximum: its tokens are then exactly its first nine runs.
// Those are found a block at a time: the edges of runs (a byte that is not
// white space after one that is, or the other way round) are the bits where
// a block's run mask differs from itself shifted by one. Any other line is
// kIrregular, for the token by token scan. The line must be padded.
RunsResult ScanRuns(const char* pLine, std::size_t nLength, LIST_SPANS& spans) {
    // Run edges in the line: a start, then its end, alternately. A block adds
    // at most kBlock edges to fewer than kEdges.
    std::size_t aEdge[kEdges + kBlock];
    std::size_t nEdges = 0;
    BlockWalker walker(pLine, nLength);
    BlockBits block;
    while (nEdges < kEdges && walker.Next(block)) {
        if (block.nul != 0) return RunsResult::kIrregular;
        for (std::uint64_t edges = block.edges; edges != 0; edges &= edges - 1)
            aEdge[nEdges++] = block.nBlock + static_cast<std::size_t>(std::countr_zero(edges));
    }
    if ((nEdges & 1) != 0) aEdge[nEdges++] = nLength;  // the last run reaches the end of the line
    return RunsToTokens(pLine, aEdge, nEdges, spans);
}

}  // namespace

BOOL ScanListLine(const char* pLine, std::size_t nLength, LIST_ROW& row) {
    LIST_SPANS spans;
    if (!ScanTokens<false>(pLine, nLength, spans)) return FALSE;
    for (int i = 0; i < LIST_TOKEN_COUNT; ++i) {
        std::memcpy(row.szToken[i], spans.pToken[i], static_cast<std::size_t>(spans.nLength[i]));
        row.szToken[i][spans.nLength[i]] = '\0';
        row.nLength[i] = spans.nLength[i];
    }
    return TRUE;
}

BOOL ScanPaddedListLine(const char* pLine, std::size_t nLength, LIST_SPANS& spans) {
    switch (ScanRuns(pLine, nLength, spans)) {
        case RunsResult::kRow:
            return TRUE;
        case RunsResult::kNoRow:
            return FALSE;
        case RunsResult::kIrregular:
            break;
    }
    return ScanTokens<true>(pLine, nLength, spans) ? TRUE : FALSE;
}

void UseWideListScan(bool bWide) {
    g_pfnClassifyBlocks = bWide ? WidestClassifyBlocks() : ClassifyBlocksNarrow;
}

BOOL ScanListLine(LPCSTR lpszLine, LIST_ROW& row) {
    return lpszLine != nullptr && ScanListLine(lpszLine, std::strlen(lpszLine), row);
}

std::size_t ScanPaddedListLines(const char* pText, std::size_t nLength, IListLineSink& sink) {
    // The current line starts at nLine; aEdge holds its first run edges (as
    // offsets from nLine), at most kEdges of them kept between blocks.
    std::size_t nLine = 0;
    std::uint32_t aEdge[kEdges + kBlock];
    std::size_t nEdges = 0;
    bool bIrregular = false;  // the line has a NUL byte: the token by token scan decides
    LIST_SPANS spans;
    BlockWalker walker(pText, nLength);
    BlockBits block;
    while (walker.Next(block)) {
        const std::size_t nBlock = block.nBlock;
        std::uint64_t edges = block.edges;
        std::uint64_t lf = block.lf;
        std::uint64_t nul = block.nul;
        while (lf != 0) {
            // The edges up to the LF belong to the line it ends (a run
            // may end at the LF itself).
            const int nLf = std::countr_zero(lf);
            const std::uint64_t upTo = nLf == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << nLf) - 1;
            bIrregular |= (nul & upTo) != 0;
            nEdges = AppendEdges(aEdge, nEdges, static_cast<std::uint32_t>(nBlock - nLine), edges & upTo);
            const std::size_t nEnd = nBlock + static_cast<std::size_t>(nLf);
            const char* const pLine = pText + nLine;
            RunsResult result = bIrregular ? RunsResult::kIrregular
                                           : RunsToTokens(pLine, aEdge, std::min(nEdges, kEdges), spans);
            if (result == RunsResult::kIrregular) {
                // The runs already told this line apart: straight to the
                // token by token scan, without classifying it again.
                std::size_t n = nEnd - nLine;
                if (n > 0 && pLine[n - 1] == '\r') --n;
                result = ScanTokens<true>(pLine, n, spans) ? RunsResult::kRow : RunsResult::kNoRow;
            }
            if (result == RunsResult::kRow) sink.OnListRow(spans);
            edges &= ~upTo;
            nul &= ~upTo;
            lf &= lf - 1;
            nLine = nEnd + 1;
            nEdges = 0;
            bIrregular = false;
        }
        // What is left of the block belongs to a line that goes on. Edge
        // offsets are 32-bit: a line longer than that goes to the token by
        // token scan.
        bIrregular |= nul != 0 || nBlock + kBlock - nLine > UINT32_MAX;
        nEdges =
            std::min(AppendEdges(aEdge, nEdges, static_cast<std::uint32_t>(nBlock - nLine), edges), kEdges);
    }
    return nLine;
}

std::size_t ShortenListLine(char* pLine, std::size_t nLength) {
    constexpr std::size_t nRunMax = LIST_TOKEN_COUNT * 23;  // all nine tokens from one run
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t nOut = 0;
    int nRuns = 0;
    std::size_t i = 0;
    while (i < nLength) {
        if (pLine[i] == '\0') {
            pLine[nOut++] = '\0';  // the line ends here for the scan
            break;
        }
        if (isSpace(pLine[i])) {
            while (i < nLength && isSpace(pLine[i])) ++i;
            pLine[nOut++] = ' ';
            if (nRuns == LIST_TOKEN_COUNT) break;  // nine runs give all nine tokens
            continue;
        }
        const std::size_t nStart = i;
        while (i < nLength && pLine[i] != '\0' && !isSpace(pLine[i])) ++i;
        const std::size_t nKeep = std::min(i - nStart, nRunMax);
        std::memmove(pLine + nOut, pLine + nStart, nKeep);
        nOut += nKeep;
        ++nRuns;
    }
    return nOut;
}
