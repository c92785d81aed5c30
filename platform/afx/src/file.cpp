// CFile over the platform's files (port.h: AfxOpenOsFile and the rest).
#include "afxfile.h"
#include "port.h"

CFile::CFile() = default;

// The constructor either opens the file or throws the CFileException that Open filled in.
CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) {
    CFileException error;
    if (!CFile::Open(lpszFileName, nOpenFlags, &error)) throw error;
}

// The destructor closes an open handle and drops any error from the close.
CFile::~CFile() {
    if (m_hFile != hFileNull) AfxCloseOsFile(m_hFile);
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    // Opening a CFile that already holds a handle fails with afxOsErrorBusy before the OS is
    // asked, so the handle it holds is kept.
    LONG lOsError = m_hFile != hFileNull ? afxOsErrorBusy : 0;
    std::intptr_t hFile = -1;
    if (lOsError == 0) lOsError = AfxOpenOsFile(lpszFileName, nOpenFlags, &hFile);
    if (lOsError != 0) {
        // pError is optional; with nullptr the only sign of failure is the FALSE answer.
        if (pError != nullptr)
            *pError = CFileException(CFileException::OsErrorToException(lOsError), lOsError, lpszFileName);
        return FALSE;
    }
    // The handle and name are stored only after success, so a failed Open leaves the object as it
    // was.
    m_hFile = hFile;
    m_strFileName = lpszFileName;
    return TRUE;
}

std::size_t CFile::Read(void* lpBuf, std::size_t nCount) {
    // Read and Write check for an open handle; ReadRaw and WriteRaw skip that check.
    if (m_hFile == hFileNull) ThrowNotOpen();
    return ReadRaw(lpBuf, nCount);
}

void CFile::Write(const void* lpBuf, std::size_t nCount) {
    if (m_hFile == hFileNull) ThrowNotOpen();
    WriteRaw(lpBuf, nCount);
}

std::size_t CFile::ReadRaw(void* lpBuf, std::size_t nCount) {
    std::size_t nRead = 0;
    // Any OS error becomes a CFileException naming this file; otherwise the answer is the count
    // the OS reports.
    if (LONG lOsError = AfxReadOsFile(m_hFile, lpBuf, nCount, &nRead); lOsError != 0)
        ThrowOsError(static_cast<int>(lOsError));
    return nRead;
}

void CFile::WriteRaw(const void* lpBuf, std::size_t nCount) {
    if (LONG lOsError = AfxWriteOsFile(m_hFile, lpBuf, nCount); lOsError != 0)
        ThrowOsError(static_cast<int>(lOsError));
}

void CFile::Flush() {
    if (m_hFile == hFileNull) ThrowNotOpen();
    if (LONG lOsError = AfxFlushOsFile(m_hFile); lOsError != 0) ThrowOsError(static_cast<int>(lOsError));
}

void CFile::Close() {
    if (m_hFile == hFileNull) return;
    // The handle is cleared before the close, so even when the close fails and throws, the object
    // counts as closed and the destructor will not close it again.
    const std::intptr_t hFile = m_hFile;
    m_hFile = hFileNull;
    if (LONG lOsError = AfxCloseOsFile(hFile); lOsError != 0) ThrowOsError(static_cast<int>(lOsError));
}

// Unlike Close, Abort ignores the close's error and never throws.
void CFile::Abort() {
    if (m_hFile == hFileNull) return;
    AfxCloseOsFile(m_hFile);
    m_hFile = hFileNull;
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    if (m_hFile == hFileNull) ThrowNotOpen();
    ULONGLONG nPosition = 0;
    if (LONG lOsError = AfxSeekOsFile(m_hFile, lOff, nFrom, &nPosition); lOsError != 0)
        ThrowOsError(static_cast<int>(lOsError));
    return nPosition;
}

ULONGLONG CFile::GetPosition() const {
    if (m_hFile == hFileNull) ThrowNotOpen();
    ULONGLONG nPosition = 0;
    // The position comes from a seek of 0 bytes from the current position.
    if (LONG lOsError = AfxSeekOsFile(m_hFile, 0, current, &nPosition); lOsError != 0)
        ThrowOsError(static_cast<int>(lOsError));
    return nPosition;
}

ULONGLONG CFile::GetLength() const {
    if (m_hFile == hFileNull) ThrowNotOpen();
    ULONGLONG nLength = 0;
    if (LONG lOsError = AfxGetOsFileLength(m_hFile, &nLength); lOsError != 0)
        ThrowOsError(static_cast<int>(lOsError));
    return nLength;
}

void CFile::SetLength(ULONGLONG dwNewLen) {
    if (m_hFile == hFileNull) ThrowNotOpen();
    if (LONG lOsError = AfxSetOsFileLength(m_hFile, dwNewLen); lOsError != 0)
        ThrowOsError(static_cast<int>(lOsError));
}

void PASCAL CFile::Remove(LPCSTR lpszFileName) {
    if (LONG lOsError = AfxRemoveOsFile(lpszFileName); lOsError != 0)
        AfxThrowFileException(CFileException::OsErrorToException(lOsError), lOsError, lpszFileName);
}

void CFile::ThrowOsError(int nOsError) const {
    // The name is the one from the last successful Open.
    AfxThrowFileException(CFileException::OsErrorToException(nOsError), nOsError, m_strFileName);
}

// A call on a closed file throws as the OS error afxOsErrorNotOpen would.
void CFile::ThrowNotOpen() const { ThrowOsError(afxOsErrorNotOpen); }
