// CMemFile over an anonymous memory mapping: growing remaps the pages
// instead of copying them, and pages not yet written are not resident.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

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

#include "afxmem.h"

namespace {

// The size of a huge page on the machines the layer runs on (x86-64, 2 MiB).
constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

// Under AddressSanitizer the reserved bytes beyond what was written are
// marked unaddressable, so that a write past the end is caught.
void Poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(CORVANE_ASAN)
    if (n > 0) ASAN_POISON_MEMORY_REGION(p, n);
#endif
}
void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(CORVANE_ASAN)
    if (n > 0) ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

std::size_t PageSize() {
    static const std::size_t s_nPageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return s_nPageSize;
}

// n rounded up to a multiple of unit; false when that does not fit.
bool RoundUp(std::size_t n, std::size_t unit, std::size_t* pResult) {
    std::size_t r = n % unit;
    if (r == 0) {
        *pResult = n;
        return true;
    }
    if (n > SIZE_MAX - (unit - r)) return false;
    *pResult = n + (unit - r);
    return true;
}

}  // namespace

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes != 0 ? nGrowBytes : 1024) {}

CMemFile::~CMemFile() { Free(); }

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
    std::size_t nWanted = std::max(nNewLen, m_nBufferSize <= SIZE_MAX / 2 ? m_nBufferSize * 2 : SIZE_MAX);
    std::size_t nBufferSize = 0;
    std::size_t nMappedSize = 0;
    if (!RoundUp(nWanted, m_nGrowBytes, &nBufferSize) || !RoundUp(nBufferSize, PageSize(), &nMappedSize)) {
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

// Extends the file to nNewLen with zeros. Pages never written are zero
// already and stay untouched, so they cost no memory.
void CMemFile::ZeroFill(std::size_t nNewLen) {
    Unpoison(m_lpBuffer + m_nFileSize, nNewLen - m_nFileSize);
    if (m_nDirtySize > m_nFileSize) {
        std::memset(m_lpBuffer + m_nFileSize, 0, std::min(nNewLen, m_nDirtySize) - m_nFileSize);
    }
    m_nFileSize = nNewLen;
}

std::size_t CMemFile::Read(void* lpBuf, std::size_t nCount) {
    if (m_nPosition >= m_nFileSize) return 0;
    std::size_t n = std::min(nCount, m_nFileSize - m_nPosition);
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return n;
}

void CMemFile::Write(const void* lpBuf, std::size_t nCount) {
    if (nCount == 0) return;
    void* pStart = nullptr;
    GetBufferPtr(bufferWrite, nCount, &pStart, nullptr);
    std::memcpy(pStart, lpBuf, nCount);
    GetBufferPtr(bufferCommit, nCount);
}

std::size_t CMemFile::GetBufferPtr(UINT nCommand, std::size_t nCount, void** ppBufStart, void** ppBufMax) {
    switch (nCommand) {
        case bufferCheck:
            return bufferDirect;
        case bufferRead: {
            std::size_t nAvail = m_nPosition < m_nFileSize ? m_nFileSize - m_nPosition : 0;
            std::size_t n = std::min(nCount, nAvail);
            if (ppBufStart != nullptr) *ppBufStart = m_lpBuffer + m_nPosition;
            if (ppBufMax != nullptr) *ppBufMax = m_lpBuffer + m_nPosition + n;
            m_nPosition += n;
            return n;
        }
        case bufferWrite: {
            if (nCount > SIZE_MAX - m_nPosition) AfxThrowMemoryException();
            GrowFile(m_nPosition + nCount);
            if (m_nPosition > m_nFileSize) ZeroFill(m_nPosition);         // writing past the end
            m_nDirtySize = std::max(m_nDirtySize, m_nPosition + nCount);  // the caller may write it all
            Unpoison(m_lpBuffer + m_nPosition, nCount);
            if (ppBufStart != nullptr) *ppBufStart = m_lpBuffer + m_nPosition;
            if (ppBufMax != nullptr) *ppBufMax = m_lpBuffer + m_nPosition + nCount;
            return nCount;
        }
        case bufferCommit: {
            if (nCount > m_nBufferSize - std::min(m_nPosition, m_nBufferSize)) {
                AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
            }
            m_nPosition += nCount;
            if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
            Poison(m_lpBuffer + m_nFileSize, m_nMappedSize - m_nFileSize);
            return nCount;
        }
        default:
            AfxThrowFileException(CFileException::genericException, EINVAL, m_strFileName);
    }
}

void CMemFile::Close() { Free(); }

void CMemFile::Abort() { Free(); }

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
    LONGLONG base = nFrom == current ? static_cast<LONGLONG>(m_nPosition)
                                     : (nFrom == end ? static_cast<LONGLONG>(m_nFileSize) : 0);
    if ((lOff < 0 && base + lOff < 0) || (lOff > 0 && base > LLONG_MAX - lOff)) {
        AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
    }
    m_nPosition = static_cast<std::size_t>(base + lOff);
    return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen) {
    if (dwNewLen > SIZE_MAX) AfxThrowMemoryException();
    std::size_t nNewLen = static_cast<std::size_t>(dwNewLen);
    if (nNewLen > m_nFileSize) {
        GrowFile(nNewLen);
        ZeroFill(nNewLen);
    }
    m_nFileSize = nNewLen;
    if (m_nPosition > m_nFileSize) m_nPosition = m_nFileSize;
    if (m_lpBuffer != nullptr) Poison(m_lpBuffer + m_nFileSize, m_nMappedSize - m_nFileSize);
}
