// CMemFile: a file held in memory, growing as it is written.
//
// The capacity is always a whole multiple of the grow size (1024 bytes by
// default) and at least doubles when it must grow, so appending costs
// amortised constant time. Memory that has been reserved but not yet written
// does not count toward the process's resident memory, and growing moves no
// bytes. It has no limit but memory: when memory runs out, Write throws
// CMemoryException.
#pragma once

#include "afxfile.h"

class CORVANE_AFX_API CMemFile : public CFile {
public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    ~CMemFile() override;

    std::size_t Read(void* lpBuf, std::size_t nCount) override;
    void Write(const void* lpBuf, std::size_t nCount) override;
    void Flush() override {}
    void Close() override;
    void Abort() override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override { return m_nPosition; }
    ULONGLONG GetLength() const override { return m_nFileSize; }
    void SetLength(ULONGLONG dwNewLen) override;

    // Direct access to the buffer, as the platform offers it:
    //   bufferRead:   *ppBufStart = the bytes at the position, *ppBufMax = their
    //                 end, at most nCount of them; the position moves past them.
    //   bufferWrite:  room for nCount bytes at the position (the buffer grows);
    //                 nothing counts as written until bufferCommit.
    //   bufferCommit: nCount bytes at the position count as written; the
    //                 position moves past them.
    //   bufferCheck:  answers bufferDirect.
    enum BufferCommand : UINT { bufferRead, bufferWrite, bufferCommit, bufferCheck };
    enum BufferFlags : UINT { bufferDirect = 0x01, bufferBlocking = 0x02 };
    std::size_t GetBufferPtr(UINT nCommand, std::size_t nCount = 0, void** ppBufStart = nullptr,
                             void** ppBufMax = nullptr);

protected:
    std::size_t m_nGrowBytes;
    std::size_t m_nPosition = 0;
    std::size_t m_nFileSize = 0;
    std::size_t m_nBufferSize = 0;  // bytes reserved; a multiple of the grow size
    BYTE* m_lpBuffer = nullptr;

private:
    void GrowFile(std::size_t nNewLen);
    void ZeroFill(std::size_t nNewLen);
    void Free();

    std::size_t m_nMappedSize = 0;
    std::size_t m_nDirtySize = 0;  // bytes ever written; fresh pages beyond are zero already
};
