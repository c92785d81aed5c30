// Sizes of a memory file's reservation, shared by each platform's way of
// reserving it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace afx_internal {

// n rounded up to a multiple of unit; false when that does not fit.
inline bool RoundUp(std::size_t n, std::size_t unit, std::size_t* pResult) {
    const std::size_t r = n % unit;
    if (r == 0) {
        *pResult = n;
        return true;
    }
    if (n > SIZE_MAX - (unit - r)) return false;
    *pResult = n + (unit - r);
    return true;
}

// The buffer size a memory file of nBufferSize bytes grows to for nNewLen:
// at least twice as large, in whole steps of nGrowBytes; false when that
// does not fit.
inline bool GrownBufferSize(std::size_t nNewLen, std::size_t nBufferSize, std::size_t nGrowBytes,
                            std::size_t* pResult) {
    const std::size_t nWanted = std::max(nNewLen, nBufferSize <= SIZE_MAX / 2 ? nBufferSize * 2 : SIZE_MAX);
    return RoundUp(nWanted, nGrowBytes, pResult);
}

}  // namespace afx_internal
