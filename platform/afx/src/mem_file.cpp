// CMemFile: reading, writing and direct access to the buffer. Reserving and
// releasing the buffer's memory (GrowFile, Free) is each platform's own.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "afxmem.h"
#include "mem_poison.h"

using afx_internal::Poison;
using afx_internal::Unpoison;

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes != 0 ? nGrowBytes : 1024) {}

CMemFile::~CMemFile() { Free(); }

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
