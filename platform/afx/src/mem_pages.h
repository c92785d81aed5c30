// Sizes of a memory file's reservation, shared by each platform's way of
// reserving it.
#pragma once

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

}  // namespace afx_internal
