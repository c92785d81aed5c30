// CMemFile's memory over an anonymous memory mapping: growing remaps the
// pages instead of copying them, and pages not yet written are not resident.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#include "afxmem.h"
#include "mem_pages.h"
#include "mem_poison.h"

namespace {

// The size of a huge page on the machines the layer runs on (x86-64, 2 MiB).
constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

std::size_t PageSize() {
    static const std::size_t s_nPageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return s_nPageSize;
}

}  // namespace

using afx_internal::GrownBufferSize;
using afx_internal::Poison;
using afx_internal::RoundUp;
using afx_internal::Unpoison;

void CMemFile::Free() {
    if (m_lpBuffer != nullptr) {
        Unpoison(m_lpBuffer, m_nMappedSize);
        ::munmap(m_lpBuffer, m_nMappedSize);
    }
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nMappedSize = m_nDirtySize = m_nFileSize = m_nPosition = 0;
}

void CMemFile::GrowFile(std::size_t nNewLen) {
    if (nNewLen <= m_nBufferSize) return;
    std::size_t nBufferSize = 0;
    std::size_t nMappedSize = 0;
    if (!GrownBufferSize(nNewLen, m_nBufferSize, m_nGrowBytes, &nBufferSize) ||
        !RoundUp(nBufferSize, PageSize(), &nMappedSize)) {
        AfxThrowMemoryException();
    }
    if (nMappedSize > m_nMappedSize) {
        void* p = m_lpBuffer == nullptr ? ::mmap(nullptr, nMappedSize, PROT_READ | PROT_WRITE,
                                                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                        : ::mremap(m_lpBuffer, m_nMappedSize, nMappedSize, MREMAP_MAYMOVE);
        if (p == MAP_FAILED) AfxThrowMemoryException();
        // A large buffer asks for huge pages: filled 4 KiB at a time, hundreds
        // of megabytes cost a page fault per page, most of the time spent
        // building and writing them. A hint only; the kernel may ignore it.
        if (nMappedSize >= kHugePageSize) ::madvise(p, nMappedSize, MADV_HUGEPAGE);
        m_lpBuffer = static_cast<BYTE*>(p);
        m_nMappedSize = nMappedSize;
    }
    m_nBufferSize = nBufferSize;
    Poison(m_lpBuffer + m_nFileSize, m_nMappedSize - m_nFileSize);
}
