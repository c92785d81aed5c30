// The byte classification of the list and comma scans, for each vector
// width the processor may have: the only place that depends on the
// instruction set.
#include "ListScanBlocks.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// SSE2 is present on every x64 target, so only 32-bit builds without it fall to the byte-by-byte
// loops below.
#define LIST_SCAN_SSE2 1
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(LIST_SCAN_SSE2)
// Places the 16 lane bits of a byte comparison at bits 16*nPart up, so four parts fill one 64-bit
// block mask: byte k of the block is bit k, e.g. a NUL at byte 37 (part 2, lane 5) sets bit 37.
inline std::uint64_t Mask16(__m128i bytes, int nPart) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bytes))) << (16 * nPart);
}

// The NUL bits of one block.
std::uint64_t BlockNulBits(const char* p) {
    std::uint64_t nul = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        nul |= Mask16(_mm_cmpeq_epi8(v, _mm_setzero_si128()), i);
    }
    return nul;
}

template <BLOCK_SEPARATORS nSeparators>
bool ClassifyBlocksNarrow(const char* p, std::size_t nBlocks, std::uint64_t* aSpaces, std::uint64_t* aLf) {
    // NUL lanes from all blocks gather in one vector and are reduced once at the end, since
    // callers only learn whether any NUL occurred.
    __m128i nul = _mm_setzero_si128();
    for (std::size_t i = 0; i < nBlocks; ++i) {
        std::uint64_t spaces = 0;
        std::uint64_t lf = 0;
        for (int j = 0; j < 4; ++j) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kBlock * i + 16 * j));
            const __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
            // The subtraction wraps, so bytes below tab become large: NUL becomes 247 and fails
            // the test below, as does 'A' (65 - 9 = 56).
            const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8('\t'));  // tab..CR become 0..4
            // An unsigned byte equals its minimum with 4 only when it is 0 to 4, i.e. the original
            // byte is tab, LF, vertical tab, form feed or CR (9 to 13).
            const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(4)), shifted);
            __m128i separator = _mm_or_si128(blank, control);
            if constexpr (nSeparators == BLOCK_WHITE_SPACE_AND_COMMA)
                separator = _mm_or_si128(separator, _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
            spaces |= Mask16(separator, j);
            // LF is also a separator bit above; this second mask lets the line scans find line
            // ends.
            lf |= Mask16(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), j);
            nul = _mm_or_si128(nul, _mm_cmpeq_epi8(v, _mm_setzero_si128()));
        }
        aSpaces[i] = spaces;
        aLf[i] = lf;
    }
    return _mm_movemask_epi8(nul) != 0;
}
#else
// Same bit layout as the vector version, one byte at a time: byte j of the block is bit j.
std::uint64_t BlockNulBits(const char* p) {
    std::uint64_t nul = 0;
    for (std::size_t j = 0; j < kBlock; ++j) nul |= std::uint64_t{p[j] == '\0'} << j;
    return nul;
}

template <BLOCK_SEPARATORS nSeparators>
bool ClassifyBlocksNarrow(const char* p, std::size_t nBlocks, std::uint64_t* aSpaces, std::uint64_t* aLf) {
    bool bNul = false;
    for (std::size_t i = 0; i < nBlocks; ++i) {
        std::uint64_t spaces = 0;
        std::uint64_t lf = 0;
        for (std::size_t j = 0; j < kBlock; ++j) {
            const unsigned char c = static_cast<unsigned char>(p[kBlock * i + j]);
            const bool bComma = nSeparators == BLOCK_WHITE_SPACE_AND_COMMA && c == ',';
            // '\t' to '\r' is 9 to 13, the same five control bytes as the vector test; bytes 128
            // and up are compared as unsigned and never match.
            spaces |= std::uint64_t{c == ' ' || (c >= '\t' && c <= '\r') || bComma} << j;
            lf |= std::uint64_t{c == '\n'} << j;
            bNul |= c == '\0';
        }
        aSpaces[i] = spaces;
        aLf[i] = lf;
    }
    return bNul;
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// The same with 32-byte vectors, on processors that have them: a third of
// the instructions.
template <BLOCK_SEPARATORS nSeparators>
[[gnu::target("avx2")]] bool ClassifyBlocksAvx2(const char* p, std::size_t nBlocks, std::uint64_t* aSpaces,
                                                std::uint64_t* aLf) {
    // One block is two 32-byte halves, so each half's 32 bits go to bit 0 or bit 32.
    __m256i nul = _mm256_setzero_si256();
    for (std::size_t i = 0; i < nBlocks; ++i) {
        std::uint64_t spaces = 0;
        std::uint64_t lf = 0;
        for (int j = 0; j < 2; ++j) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + kBlock * i + 32 * j));
            const __m256i blank = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(' '));
            const __m256i shifted = _mm256_sub_epi8(v, _mm256_set1_epi8('\t'));  // tab..CR become 0..4
            const __m256i control = _mm256_cmpeq_epi8(_mm256_min_epu8(shifted, _mm256_set1_epi8(4)), shifted);
            __m256i separator = _mm256_or_si256(blank, control);
            if constexpr (nSeparators == BLOCK_WHITE_SPACE_AND_COMMA)
                separator = _mm256_or_si256(separator, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(',')));
            // movemask answers an int whose sign bit is lane 31; going through uint32 first keeps
            // a set lane 31 from sign-extending over the upper 32 bits when widened.
            spaces |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(separator)))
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

template <BLOCK_SEPARATORS nSeparators>
ClassifyBlocksFn WideClassifyBlocks() {
    // The processor is asked at run time; gnu::target lets the AVX2 body compile without AVX2
    // enabled for the whole file, and it is only called where supported.
    return __builtin_cpu_supports("avx2") ? ClassifyBlocksAvx2<nSeparators>
                                          : ClassifyBlocksNarrow<nSeparators>;
}
#else
template <BLOCK_SEPARATORS nSeparators>
ClassifyBlocksFn WideClassifyBlocks() {
    return ClassifyBlocksNarrow<nSeparators>;
}
#endif

template <BLOCK_SEPARATORS nSeparators>
ClassifyBlocksFn ClassifyBlocksOf(LIST_SCAN_WIDTH nWidth) {
    // Chosen once: whether the processor has the wide vectors does not change.
    static const ClassifyBlocksFn pfnWide = WideClassifyBlocks<nSeparators>();
    // The static is initialised once per separator set, on first call; asking for narrow always
    // gets the 16-byte or scalar version, so tests can compare both.
    return nWidth == LIST_SCAN_NARROW ? ClassifyBlocksNarrow<nSeparators> : pfnWide;
}

}  // namespace

// Lets the scans outside this file reach the per-block NUL bits.
std::uint64_t NulBits(const char* p) { return BlockNulBits(p); }

ClassifyBlocksFn ClassifyBlocksOf(LIST_SCAN_WIDTH nWidth, BLOCK_SEPARATORS nSeparators) {
    // Any value other than BLOCK_WHITE_SPACE selects the comma-separating instance.
    return nSeparators == BLOCK_WHITE_SPACE ? ClassifyBlocksOf<BLOCK_WHITE_SPACE>(nWidth)
                                            : ClassifyBlocksOf<BLOCK_WHITE_SPACE_AND_COMMA>(nWidth);
}
