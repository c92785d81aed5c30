// CMemFile: reading, writing and direct access to the buffer, over the
// platform's reserved pages (port.h: AfxGrowPages, AfxFreePages).
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "afxmem.h"
#include "mem_poison.h"
#include "port.h"

using afx_internal::Poison;
using afx_internal::Unpoison;

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes != 0 ? nGrowBytes : 1024) {}

CMemFile::~CMemFile() { Free(); }

namespace {

// The buffer size a memory file of nBufferSize bytes grows to for nNewLen:
// at least twice as large, in whole steps of nGrowBytes; false when that
// does not fit.
bool GrownBufferSize(std::size_t nNewLen, std::size_t nBufferSize, std::size_t nGrowBytes,
                     std::size_t* pResult) {
    const std::size_t nWanted = std::max(nNewLen, nBufferSize <= SIZE_MAX / 2 ? nBufferSize * 2 : SIZE_MAX);
    return AfxRoundUp(nWanted, nGrowBytes, pResult);
}

}  // namespace

void CMemFile::Free() {
    if (m_lpBuffer != nullptr) {
        Unpoison(m_lpBuffer, m_nMappedSize);
        AfxFreePages(m_lpBuffer, m_nMappedSize);
    }
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nMappedSize = m_nDirtySize = m_nFileSize = m_nPosition = 0;
}

// m_nMappedSize is the range of addresses the pages span; m_nBufferSize bytes
// of it are usable.
void CMemFile::GrowFile(std::size_t nNewLen) {
    if (nNewLen <= m_nBufferSize) return;
    std::size_t nBufferSize = 0;
    if (!GrownBufferSize(nNewLen, m_nBufferSize, m_nGrowBytes, &nBufferSize) ||
        !AfxGrowPages(&m_lpBuffer, &m_nMappedSize, std::min(m_nDirtySize, m_nBufferSize), nBufferSize)) {
        AfxThrowMemoryException();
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
    // A position before the start, or past what this process can address (a
    // 32-bit one cannot hold 4 GiB), is refused rather than wrapped.
    if ((lOff < 0 && base + lOff < 0) || (lOff > 0 && base > LLONG_MAX - lOff) ||
        static_cast<ULONGLONG>(base + lOff) > SIZE_MAX) {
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
