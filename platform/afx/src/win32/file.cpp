// CFile over the kernel's file handles (CreateFile). The sharing modes are
// the kernel's own: a file opened with shareExclusive cannot be opened again
// by anyone, in this process or another, until it is closed.
#include <windows.h>

#include <algorithm>

#include "afxfile.h"

namespace {

HANDLE HandleOf(std::intptr_t hFile) { return reinterpret_cast<HANDLE>(hFile); }

DWORD DesiredAccess(UINT nOpenFlags) {
    switch (nOpenFlags & 0x3) {
        case CFile::modeWrite:
            return GENERIC_WRITE;
        case CFile::modeReadWrite:
            return GENERIC_READ | GENERIC_WRITE;
        default:
            return GENERIC_READ;
    }
}

DWORD ShareMode(UINT nOpenFlags) {
    switch (nOpenFlags & 0x70) {
        case CFile::shareExclusive:
            return 0;
        case CFile::shareDenyWrite:
            return FILE_SHARE_READ;
        case CFile::shareDenyRead:
            return FILE_SHARE_WRITE;
        default:
            return FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
}

DWORD CreationDisposition(UINT nOpenFlags) {
    if ((nOpenFlags & CFile::modeCreate) == 0) return OPEN_EXISTING;
    return (nOpenFlags & CFile::modeNoTruncate) != 0 ? OPEN_ALWAYS : CREATE_ALWAYS;
}

// The kernel moves at most a DWORD of bytes in one call; a chunk well below that.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

}  // namespace

CFile::~CFile() {
    if (IsOpen()) ::CloseHandle(HandleOf(m_hFile));
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    auto fail = [&](DWORD dwOsError) {
        if (pError != nullptr) {
            *pError = CFileException(CFileException::OsErrorToException(static_cast<LONG>(dwOsError)),
                                     static_cast<LONG>(dwOsError), lpszFileName);
        }
        return FALSE;
    };
    if (IsOpen()) return fail(ERROR_BUSY);
    if (lpszFileName == nullptr || *lpszFileName == '\0') return fail(ERROR_FILE_NOT_FOUND);

    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, (nOpenFlags & modeNoInherit) == 0};
    // CREATE_ALWAYS cuts an existing file only once its sharing mode admits
    // this open, so a file that another holds keeps its content.
    HANDLE hFile = ::CreateFileA(lpszFileName, DesiredAccess(nOpenFlags), ShareMode(nOpenFlags), &sa,
                                 CreationDisposition(nOpenFlags), FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return fail(::GetLastError());
    m_hFile = reinterpret_cast<std::intptr_t>(hFile);
    m_strFileName = lpszFileName;
    return TRUE;
}

std::size_t CFile::ReadRaw(void* lpBuf, std::size_t nCount) {
    auto* p = static_cast<char*>(lpBuf);
    std::size_t nRead = 0;
    while (nRead < nCount) {
        DWORD n = 0;
        const DWORD nAsk = static_cast<DWORD>(std::min(nCount - nRead, kMaxChunk));
        if (!::ReadFile(HandleOf(m_hFile), p + nRead, nAsk, &n, nullptr)) {
            const DWORD dwError = ::GetLastError();
            if (dwError == ERROR_BROKEN_PIPE || dwError == ERROR_HANDLE_EOF) break;
            ThrowOsError(static_cast<int>(dwError));
        }
        if (n == 0) break;
        nRead += n;
    }
    return nRead;
}

void CFile::WriteRaw(const void* lpBuf, std::size_t nCount) {
    const auto* p = static_cast<const char*>(lpBuf);
    while (nCount > 0) {
        DWORD n = 0;
        const DWORD nAsk = static_cast<DWORD>(std::min(nCount, kMaxChunk));
        if (!::WriteFile(HandleOf(m_hFile), p, nAsk, &n, nullptr))
            ThrowOsError(static_cast<int>(::GetLastError()));
        if (n == 0) ThrowOsError(ERROR_DISK_FULL);
        p += n;
        nCount -= n;
    }
}

void CFile::Flush() {
    if (!IsOpen()) ThrowNotOpen();
    // Consoles and pipes have nothing to flush to a disk.
    if (!::FlushFileBuffers(HandleOf(m_hFile)) && ::GetLastError() != ERROR_INVALID_HANDLE) {
        ThrowOsError(static_cast<int>(::GetLastError()));
    }
}

void CFile::Close() {
    if (!IsOpen()) return;
    HANDLE hFile = HandleOf(m_hFile);
    m_hFile = -1;
    if (!::CloseHandle(hFile)) ThrowOsError(static_cast<int>(::GetLastError()));
}

void CFile::Abort() {
    if (!IsOpen()) return;
    ::CloseHandle(HandleOf(m_hFile));
    m_hFile = -1;
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    if (!IsOpen()) ThrowNotOpen();
    const DWORD dwMethod = nFrom == current ? FILE_CURRENT : (nFrom == end ? FILE_END : FILE_BEGIN);
    LARGE_INTEGER distance;
    distance.QuadPart = lOff;
    LARGE_INTEGER position;
    if (!::SetFilePointerEx(HandleOf(m_hFile), distance, &position, dwMethod)) {
        ThrowOsError(static_cast<int>(::GetLastError()));
    }
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetPosition() const {
    if (!IsOpen()) ThrowNotOpen();
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    LARGE_INTEGER position;
    if (!::SetFilePointerEx(HandleOf(m_hFile), zero, &position, FILE_CURRENT)) {
        ThrowOsError(static_cast<int>(::GetLastError()));
    }
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const {
    if (!IsOpen()) ThrowNotOpen();
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(HandleOf(m_hFile), &size)) ThrowOsError(static_cast<int>(::GetLastError()));
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen) {
    if (!IsOpen()) ThrowNotOpen();
    const ULONGLONG nPosition = GetPosition();
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!::SetEndOfFile(HandleOf(m_hFile))) ThrowOsError(static_cast<int>(::GetLastError()));
    Seek(static_cast<LONGLONG>(std::min(nPosition, dwNewLen)), begin);
}

void PASCAL CFile::Remove(LPCSTR lpszFileName) {
    if (lpszFileName == nullptr) {
        AfxThrowFileException(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, lpszFileName);
    }
    if (!::DeleteFileA(lpszFileName)) {
        const LONG lOsError = static_cast<LONG>(::GetLastError());
        AfxThrowFileException(CFileException::OsErrorToException(lOsError), lOsError, lpszFileName);
    }
}

void CFile::ThrowNotOpen() const { ThrowOsError(ERROR_INVALID_HANDLE); }
