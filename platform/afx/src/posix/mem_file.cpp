// A memory file's pages over an anonymous memory mapping: growing remaps the
// pages instead of copying them, and pages not yet written are not resident.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#include "port.h"

namespace {

// The size of a huge page on the machines the layer runs on (x86-64, 2 MiB).
constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

std::size_t PageSize() {
    static const std::size_t s_nPageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return s_nPageSize;
}

}  // namespace

bool AfxGrowPages(BYTE** ppBuffer, std::size_t* pnReserved, std::size_t /*nKeep*/, std::size_t nSize) {
    // Remapping keeps every page, written or not.
    std::size_t nMappedSize = 0;
    if (!AfxRoundUp(nSize, PageSize(), &nMappedSize)) return false;
    if (nMappedSize <= *pnReserved) return true;
    void* p = *ppBuffer == nullptr
                  ? ::mmap(nullptr, nMappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                  : ::mremap(*ppBuffer, *pnReserved, nMappedSize, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return false;
    // A large buffer asks for huge pages: filled 4 KiB at a time, hundreds
    // of megabytes cost a page fault per page, most of the time spent
    // building and writing them. A hint only; the kernel may ignore it.
    if (nMappedSize >= kHugePageSize) ::madvise(p, nMappedSize, MADV_HUGEPAGE);
    *ppBuffer = static_cast<BYTE*>(p);
    *pnReserved = nMappedSize;
    return true;
}

void AfxFreePages(BYTE* pBuffer, std::size_t nReserved) {
    if (pBuffer != nullptr) ::munmap(pBuffer, nReserved);
}
