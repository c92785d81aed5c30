// A memory file's pages over the kernel's virtual memory: a large range of
// addresses is reserved once and its pages committed as the file grows, so
// growing moves no bytes until the reservation is used up. Committed pages
// not yet written are not resident.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "port.h"

namespace {

// Address space reserved at first: plenty on 64-bit Windows, a modest share
// of the 2 GiB a 32-bit process has.
constexpr std::size_t kInitialReservation = sizeof(void*) == 8 ? std::size_t{1} << 36 : std::size_t{64} << 20;

std::size_t AllocationGranularity() {
    static const std::size_t s_nGranularity = [] {
        SYSTEM_INFO info;
        ::GetSystemInfo(&info);
        return static_cast<std::size_t>(info.dwAllocationGranularity);
    }();
    return s_nGranularity;
}

// Reserves nReserve bytes of addresses and commits the first nCommit; nullptr when refused.
BYTE* ReserveAndCommit(std::size_t nReserve, std::size_t nCommit) {
    void* p = ::VirtualAlloc(nullptr, nReserve, MEM_RESERVE, PAGE_NOACCESS);
    if (p == nullptr) return nullptr;
    if (nCommit > 0 && ::VirtualAlloc(p, nCommit, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
        ::VirtualFree(p, 0, MEM_RELEASE);
        return nullptr;
    }
    return static_cast<BYTE*>(p);
}

}  // namespace

void AfxFreePages(BYTE* pBuffer, std::size_t /*nReserved*/) {
    if (pBuffer != nullptr) ::VirtualFree(pBuffer, 0, MEM_RELEASE);
}

// *pnReserved is the reserved range; the pages of its first nSize bytes are committed.
bool AfxGrowPages(BYTE** ppBuffer, std::size_t* pnReserved, std::size_t nKeep, std::size_t nSize) {
    if (nSize <= *pnReserved) return ::VirtualAlloc(*ppBuffer, nSize, MEM_COMMIT, PAGE_READWRITE) != nullptr;
    // A new, larger reservation; what was written moves over once.
    std::size_t nReserve = 0;
    if (!AfxRoundUp(std::max(nSize, std::max(kInitialReservation, *pnReserved * 2)), AllocationGranularity(),
                    &nReserve)) {
        return false;
    }
    BYTE* p = ReserveAndCommit(nReserve, nSize);
    if (p == nullptr && nReserve > nSize) {
        // Address space is short (32-bit): reserve no more than is needed.
        if (AfxRoundUp(nSize, AllocationGranularity(), &nReserve)) p = ReserveAndCommit(nReserve, nSize);
    }
    if (p == nullptr) return false;
    if (*ppBuffer != nullptr) {
        std::memcpy(p, *ppBuffer, nKeep);
        ::VirtualFree(*ppBuffer, 0, MEM_RELEASE);
    }
    *ppBuffer = p;
    *pnReserved = nReserve;
    return true;
}
