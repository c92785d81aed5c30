// Marks the bytes of a memory file's buffer that hold nothing yet, so that
// AddressSanitizer catches a write past what was asked for.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_ASAN 1
#endif
#endif
#if defined(CORVANE_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace afx_internal {

// Under AddressSanitizer the reserved bytes beyond what was written are
// marked unaddressable, so that a write past the end is caught.
inline void Poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(CORVANE_ASAN)
    if (n > 0) ASAN_POISON_MEMORY_REGION(p, n);
#endif
}
inline void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(CORVANE_ASAN)
    if (n > 0) ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

}  // namespace afx_internal
