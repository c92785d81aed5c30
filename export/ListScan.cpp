#include "ListScan.h"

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

// The usual line has no NUL byte and no run of non-white-space bytes longer
// than its token's maximum: its tokens are then exactly its first nine runs.
// Those are found a block at a time: a run starts at a byte that is not
// white space after one that is, and ends at the first white-space byte
// after it. Any other line is kIrregular, for the token by token scan. The
// line must be padded.
RunsResult ScanRuns(const char* pLine, std::size_t nLength, LIST_SPANS& spans) {
    std::size_t aEnd[LIST_TOKEN_COUNT];
    int nStarts = 0;
    int nEnds = 0;
    std::uint64_t inRun = 0;  // 1 when the block before ended inside a run
    for (std::size_t nBlock = 0; nBlock < nLength && nEnds < LIST_TOKEN_COUNT; nBlock += kBlock) {
        const BlockMasks masks = Classify(pLine + nBlock);
        const std::uint64_t inside =
            nLength - nBlock >= kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << (nLength - nBlock)) - 1;
        if ((masks.stops & ~masks.spaces & inside) != 0) return RunsResult::kIrregular;  // a NUL
        const std::uint64_t run = ~masks.spaces & inside;
        const std::uint64_t before = (run << 1) | inRun;
        std::uint64_t starts = run & ~before;
        std::uint64_t ends = ~run & before;
        inRun = run >> 63;
        for (; starts != 0 && nStarts < LIST_TOKEN_COUNT; starts &= starts - 1) {
            spans.pToken[nStarts++] = pLine + nBlock + static_cast<std::size_t>(std::countr_zero(starts));
        }
        for (; ends != 0 && nEnds < nStarts; ends &= ends - 1) {
            aEnd[nEnds++] = nBlock + static_cast<std::size_t>(std::countr_zero(ends));
        }
    }
    if (nEnds < nStarts) aEnd[nEnds++] = nLength;  // the last run reaches the end of the line
    for (int i = 0; i < nEnds; ++i) {
        const std::size_t n = aEnd[i] - static_cast<std::size_t>(spans.pToken[i] - pLine);
        if (n > static_cast<std::size_t>(g_nListTokenMax[i])) return RunsResult::kIrregular;
        spans.nLength[i] = static_cast<int>(n);
    }
    return nEnds == LIST_TOKEN_COUNT ? RunsResult::kRow : RunsResult::kNoRow;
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

BOOL ScanListLine(LPCSTR lpszLine, LIST_ROW& row) {
    return lpszLine != nullptr && ScanListLine(lpszLine, std::strlen(lpszLine), row);
}
