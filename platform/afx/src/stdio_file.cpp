// CStdioFile: buffered reading and writing, with text-mode line ends.
#include <algorithm>
#include <cstring>

#include "afxfile.h"

namespace {

constexpr std::size_t kReadBufferSize = 256 * 1024;
constexpr std::size_t kWriteBufferSize = 1024 * 1024;

}  // namespace

// Reading keeps bytes read from the OS in aRead[nReadPos, nReadEnd); writing
// gathers bytes (line ends already made CR LF) in aWrite[0, nWriteFill). Only
// one of the two is in use at a time: switching direction, seeking and
// closing empty them.
struct CStdioFile::Buffers {
    std::unique_ptr<char[]> aRead;
    std::size_t nReadPos = 0;
    std::size_t nReadEnd = 0;
    std::unique_ptr<char[]> aWrite;
    std::size_t nWriteFill = 0;
};

CStdioFile::CStdioFile() : m_pBuffers(std::make_unique<Buffers>()) {}

CStdioFile::CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_pBuffers(std::make_unique<Buffers>()) {
    CFileException error;
    if (!CStdioFile::Open(lpszFileName, nOpenFlags, &error)) throw error;
}

CStdioFile::~CStdioFile() {
    // What is still buffered is written out as well as it can be; only
    // Close() reports whether that worked.
    if (m_hFile != hFileNull && m_pBuffers->nWriteFill > 0) {
        try {
            FlushWriteBuffer();
        } catch (const CFileException&) {
        }
    }
}

BOOL CStdioFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    ResetBuffers();
    m_bText = (nOpenFlags & typeBinary) == 0;
    return CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary), pError);
}

void CStdioFile::ResetBuffers() {
    m_pBuffers->nReadPos = m_pBuffers->nReadEnd = 0;
    m_pBuffers->nWriteFill = 0;
}

bool CStdioFile::FillReadBuffer() {
    Buffers& b = *m_pBuffers;
    if (b.nWriteFill > 0) FlushWriteBuffer();
    if (!b.aRead) b.aRead = std::make_unique_for_overwrite<char[]>(kReadBufferSize);
    b.nReadPos = 0;
    b.nReadEnd = ReadRaw(b.aRead.get(), kReadBufferSize);
    return b.nReadEnd > 0;
}

void CStdioFile::FlushWriteBuffer() {
    Buffers& b = *m_pBuffers;
    std::size_t n = b.nWriteFill;
    b.nWriteFill = 0;
    WriteRaw(b.aWrite.get(), n);
}

BOOL CStdioFile::ReadString(CString& rString) {
    if (m_hFile == hFileNull) ThrowNotOpen();
    Buffers& b = *m_pBuffers;
    rString.Empty();
    bool bAny = false;
    for (;;) {
        if (b.nReadPos == b.nReadEnd && !FillReadBuffer()) break;
        const char* p = b.aRead.get() + b.nReadPos;
        std::size_t n = b.nReadEnd - b.nReadPos;
        const char* pEnd = static_cast<const char*>(std::memchr(p, '\n', n));
        std::size_t nTake = pEnd != nullptr ? static_cast<std::size_t>(pEnd - p) : n;
        if (!bAny) {
            rString.SetString(p, static_cast<int>(nTake));
        } else {
            rString.Append(p, static_cast<int>(nTake));
        }
        bAny = true;
        b.nReadPos += nTake;
        if (pEnd != nullptr) {
            ++b.nReadPos;
            // CR LF is one line end; the CR may have come in the previous buffer.
            int nLength = rString.GetLength();
            if (m_bText && nLength > 0 && rString[nLength - 1] == '\r') rString.Truncate(nLength - 1);
            return TRUE;
        }
    }
    return bAny ? TRUE : FALSE;
}

void CStdioFile::WriteString(LPCSTR lpsz) {
    if (lpsz != nullptr) Write(lpsz, std::strlen(lpsz));
}

std::size_t CStdioFile::Read(void* lpBuf, std::size_t nCount) {
    if (m_hFile == hFileNull) ThrowNotOpen();
    Buffers& b = *m_pBuffers;
    auto* pOut = static_cast<char*>(lpBuf);
    std::size_t nOut = 0;
    while (nOut < nCount) {
        if (b.nReadPos == b.nReadEnd && !FillReadBuffer()) break;
        const char* p = b.aRead.get() + b.nReadPos;
        std::size_t n = std::min(b.nReadEnd - b.nReadPos, nCount - nOut);
        if (!m_bText) {
            std::memcpy(pOut + nOut, p, n);
            nOut += n;
            b.nReadPos += n;
            continue;
        }
        const char* pCr = static_cast<const char*>(std::memchr(p, '\r', n));
        std::size_t nPlain = pCr != nullptr ? static_cast<std::size_t>(pCr - p) : n;
        std::memcpy(pOut + nOut, p, nPlain);
        nOut += nPlain;
        b.nReadPos += nPlain;
        if (pCr == nullptr) continue;
        // A CR: look at the byte after it, which may lie in the next buffer.
        ++b.nReadPos;
        char c = '\r';
        if (b.nReadPos < b.nReadEnd || FillReadBuffer()) {
            if (b.aRead[b.nReadPos] == '\n') {
                c = '\n';
                ++b.nReadPos;
            }
        }
        pOut[nOut++] = c;
    }
    return nOut;
}

void CStdioFile::Write(const void* lpBuf, std::size_t nCount) {
    if (m_hFile == hFileNull) ThrowNotOpen();
    Buffers& b = *m_pBuffers;
    if (b.nReadPos != b.nReadEnd) Seek(0, current);  // give back what was read ahead
    if (!b.aWrite) b.aWrite = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);

    // Copies bytes into the write buffer, writing it out whenever it is full;
    // a piece at least as large as the buffer goes to the OS directly.
    auto put = [&](const char* p, std::size_t n) {
        if (n >= kWriteBufferSize) {
            if (b.nWriteFill > 0) FlushWriteBuffer();
            WriteRaw(p, n);
            return;
        }
        while (n > 0) {
            std::size_t nRoom = kWriteBufferSize - b.nWriteFill;
            std::size_t nTake = std::min(nRoom, n);
            std::memcpy(b.aWrite.get() + b.nWriteFill, p, nTake);
            b.nWriteFill += nTake;
            p += nTake;
            n -= nTake;
            if (b.nWriteFill == kWriteBufferSize) FlushWriteBuffer();
        }
    };

    const auto* p = static_cast<const char*>(lpBuf);
    if (!m_bText) {
        put(p, nCount);
        return;
    }
    while (nCount > 0) {
        const char* pEnd = static_cast<const char*>(std::memchr(p, '\n', nCount));
        std::size_t nPlain = pEnd != nullptr ? static_cast<std::size_t>(pEnd - p) : nCount;
        put(p, nPlain);
        if (pEnd == nullptr) break;
        put("\r\n", 2);
        p += nPlain + 1;
        nCount -= nPlain + 1;
    }
}

void CStdioFile::Flush() {
    if (m_hFile == hFileNull) ThrowNotOpen();
    if (m_pBuffers->nWriteFill > 0) FlushWriteBuffer();
}

void CStdioFile::Close() {
    if (m_hFile == hFileNull) return;
    try {
        if (m_pBuffers->nWriteFill > 0) FlushWriteBuffer();
    } catch (...) {
        Abort();
        throw;
    }
    ResetBuffers();
    CFile::Close();
}

void CStdioFile::Abort() {
    ResetBuffers();
    CFile::Abort();
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom) {
    if (m_hFile == hFileNull) ThrowNotOpen();
    Buffers& b = *m_pBuffers;
    if (b.nWriteFill > 0) FlushWriteBuffer();
    // The OS's position is ahead of the caller's by what was read ahead.
    LONGLONG nAhead = static_cast<LONGLONG>(b.nReadEnd - b.nReadPos);
    b.nReadPos = b.nReadEnd = 0;
    if (nFrom == current) lOff -= nAhead;
    return CFile::Seek(lOff, nFrom);
}

ULONGLONG CStdioFile::GetPosition() const {
    const Buffers& b = *m_pBuffers;
    return CFile::GetPosition() - (b.nReadEnd - b.nReadPos) + b.nWriteFill;
}

ULONGLONG CStdioFile::GetLength() const {
    ULONGLONG nLength = CFile::GetLength();
    return std::max(nLength, GetPosition());
}

void CStdioFile::SetLength(ULONGLONG dwNewLen) {
    Flush();
    CFile::SetLength(dwNewLen);
}
