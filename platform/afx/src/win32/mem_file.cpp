// CMemFile's memory over the kernel's virtual memory: a large range of
// addresses is reserved once and its pages committed as the file grows, so
// growing moves no bytes until the reservation is used up. Committed pages
// not yet written are not resident.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "afxmem.h"
#include "mem_pages.h"

using afx_internal::GrownBufferSize;
using afx_internal::RoundUp;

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

void CMemFile::Free() {
    if (m_lpBuffer != nullptr) ::VirtualFree(m_lpBuffer, 0, MEM_RELEASE);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nMappedSize = m_nDirtySize = m_nFileSize = m_nPosition = 0;
}

// m_nMappedSize is the reserved range; m_nBufferSize bytes of it are committed.
void CMemFile::GrowFile(std::size_t nNewLen) {
    if (nNewLen <= m_nBufferSize) return;
    std::size_t nBufferSize = 0;
    if (!GrownBufferSize(nNewLen, m_nBufferSize, m_nGrowBytes, &nBufferSize)) AfxThrowMemoryException();
    if (nBufferSize > m_nMappedSize) {
        // A new, larger reservation; what was written moves over once.
        std::size_t nReserve = 0;
        if (!RoundUp(std::max(nBufferSize, std::max(kInitialReservation, m_nMappedSize * 2)),
                     AllocationGranularity(), &nReserve)) {
            AfxThrowMemoryException();
        }
        BYTE* p = ReserveAndCommit(nReserve, nBufferSize);
        if (p == nullptr && nReserve > nBufferSize) {
            // Address space is short (32-bit): reserve no more than is needed.
            if (RoundUp(nBufferSize, AllocationGranularity(), &nReserve))
                p = ReserveAndCommit(nReserve, nBufferSize);
        }
        if (p == nullptr) AfxThrowMemoryException();
        if (m_lpBuffer != nullptr) {
            std::memcpy(p, m_lpBuffer, std::min(m_nDirtySize, m_nBufferSize));
            ::VirtualFree(m_lpBuffer, 0, MEM_RELEASE);
        }
        m_lpBuffer = p;
        m_nMappedSize = nReserve;
    } else if (::VirtualAlloc(m_lpBuffer, nBufferSize, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
        AfxThrowMemoryException();
    }
    m_nBufferSize = nBufferSize;
}
