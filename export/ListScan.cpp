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

// The blank and the other ASCII white-space bytes: tab, LF, VT, FF, CR.
bool IsListSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

#if defined(LIST_SCAN_SSE2)
// Bit i set when byte i of the 16 at p is white space (spaces) or NUL (nuls).
struct ByteClasses {
    unsigned spaces;
    unsigned nuls;
};
ByteClasses Classify16(const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
    const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8('\t'));  // tab..CR become 0..4
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(4)), shifted);
    const __m128i nul = _mm_cmpeq_epi8(v, _mm_setzero_si128());
    return {static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(blank, control))),
            static_cast<unsigned>(_mm_movemask_epi8(nul))};
}
#endif

// The first byte in [p, end) that is not white space.
const char* SkipSpaces(const char* p, const char* end) {
#if defined(LIST_SCAN_SSE2)
    while (end - p >= 16) {
        const unsigned other = ~Classify16(p).spaces & 0xFFFFu;
        if (other != 0) return p + std::countr_zero(other);
        p += 16;
    }
#endif
    while (p < end && IsListSpace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// The end of the token that starts at p: the first white-space or NUL byte,
// the end of the line, or p + nMax, whichever comes first.
const char* TokenEnd(const char* p, const char* end, int nMax) {
    const char* const limit = end - p > nMax ? p + nMax : end;
#if defined(LIST_SCAN_SSE2)
    while (end - p >= 16) {
        const ByteClasses c = Classify16(p);
        const unsigned stop = c.spaces | c.nuls;
        if (stop != 0) {
            const char* q = p + std::countr_zero(stop);
            return q < limit ? q : limit;
        }
        p += 16;
        if (p >= limit) return limit;
    }
#endif
    while (p < limit && *p != '\0' && !IsListSpace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

}  // namespace

BOOL ScanListLine(const char* pLine, std::size_t nLength, LIST_ROW& row) {
    const char* p = pLine;
    const char* const end = pLine + nLength;
    for (int i = 0; i < LIST_TOKEN_COUNT; ++i) {
        p = SkipSpaces(p, end);
        if (p == end || *p == '\0') return FALSE;
        const char* const start = p;
        p = TokenEnd(p, end, g_nListTokenMax[i]);
        const int n = static_cast<int>(p - start);
        if (end - start >= LIST_TOKEN_SIZE) {
            std::memcpy(row.szToken[i], start, LIST_TOKEN_SIZE);  // one fixed-size copy; the rest is cut below
        } else {
            std::memcpy(row.szToken[i], start, static_cast<std::size_t>(n));
        }
        row.szToken[i][n] = '\0';
        row.nLength[i] = n;
    }
    return TRUE;
}

BOOL ScanListLine(LPCSTR lpszLine, LIST_ROW& row) {
    return lpszLine != nullptr && ScanListLine(lpszLine, std::strlen(lpszLine), row);
}
