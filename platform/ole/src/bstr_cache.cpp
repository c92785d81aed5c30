#include "bstr_cache.h"

#include <cstdlib>

namespace corvane::ole {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Blocks are kept in size classes of 16 bytes up to 256 bytes (a BSTR of up to
// 124 characters); a few of each class per thread. Every block of a class is
// allocated at the class's full size, whether or not the cache is on, so that
// any block given back may serve any later text of its class.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 16;
constexpr std::size_t kPerClass = 4;

// The class of a block of `bytes` bytes, or kClasses when it is too large to keep.
std::size_t ClassOf(std::size_t bytes) {
    std::size_t index = (bytes + kGranule - 1) / kGranule;
    return index == 0 ? 0 : index <= kClasses ? index - 1 : kClasses;
}

// Read once, when the library is loaded (a text made before that is simply
// not kept).
const bool kCacheOn = !kSanitized && std::getenv("OANOCACHE") == nullptr;

enum class CacheState : unsigned char { Unused, Open, Closed };

// Plain data, so that reaching it costs one thread-local access and no
// initialisation check; the blocks are freed when the thread ends by
// ThreadCacheRelease, registered on first use.
struct ThreadCache {
    void* blocks[kClasses][kPerClass];
    unsigned char counts[kClasses];
    CacheState state;
};

thread_local ThreadCache cache;

struct ThreadCacheRelease {
    ~ThreadCacheRelease() {
        for (std::size_t c = 0; c < kClasses; ++c) {
            for (std::size_t k = 0; k < cache.counts[c]; ++k) std::free(cache.blocks[c][k]);
            cache.counts[c] = 0;
        }
        // Texts freed later in the thread's end (by other thread-local
        // objects) go straight back to the heap.
        cache.state = CacheState::Closed;
    }
};

void RegisterRelease() {
    thread_local ThreadCacheRelease release;
    (void)release;
}

}  // namespace

void* AllocateBstrBlock(std::size_t bytes) {
    if constexpr (kSanitized) return std::malloc(bytes);
    const std::size_t cls = ClassOf(bytes);
    if (cls == kClasses) return std::malloc(bytes);
    ThreadCache& mine = cache;
    if (mine.counts[cls] != 0) return mine.blocks[cls][--mine.counts[cls]];
    return std::malloc((cls + 1) * kGranule);
}

void FreeBstrBlock(void* block, std::size_t bytes) {
    const std::size_t cls = ClassOf(bytes);
    if (kCacheOn && block != nullptr && cls != kClasses) {
        ThreadCache& mine = cache;
        unsigned char& count = mine.counts[cls];
        if (mine.state == CacheState::Open && count < kPerClass) {
            mine.blocks[cls][count++] = block;
            return;
        }
        if (mine.state == CacheState::Unused) {  // the thread's first text given back
            mine.state = CacheState::Open;
            RegisterRelease();
            mine.blocks[cls][count++] = block;
            return;
        }
    }
    std::free(block);
}

}  // namespace corvane::ole
