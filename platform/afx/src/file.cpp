// What CFile does the same on every platform, over the per-platform opening,
// reading and writing (src/posix/file.cpp, src/win32/file.cpp).
#include "afxfile.h"

CFile::CFile() = default;

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) {
    CFileException error;
    if (!CFile::Open(lpszFileName, nOpenFlags, &error)) throw error;
}

std::size_t CFile::Read(void* lpBuf, std::size_t nCount) {
    if (!IsOpen()) ThrowNotOpen();
    return ReadRaw(lpBuf, nCount);
}

void CFile::Write(const void* lpBuf, std::size_t nCount) {
    if (!IsOpen()) ThrowNotOpen();
    WriteRaw(lpBuf, nCount);
}

void CFile::ThrowOsError(int nOsError) const {
    AfxThrowFileException(CFileException::OsErrorToException(nOsError), nOsError, m_strFileName);
}
