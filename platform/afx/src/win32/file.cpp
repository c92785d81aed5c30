// Files over the kernel's file handles (CreateFile). The sharing modes are
// the kernel's own: a file opened with shareExclusive cannot be opened again
// by anyone, in this process or another, until it is closed.
#include <windows.h>

#include <algorithm>

#include "afxfile.h"
#include "port.h"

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

const LONG afxOsErrorNotOpen = ERROR_INVALID_HANDLE;
const LONG afxOsErrorBusy = ERROR_BUSY;

LONG AfxOpenOsFile(LPCSTR lpszFileName, UINT nOpenFlags, std::intptr_t* phFile) {
    if (lpszFileName == nullptr || *lpszFileName == '\0') return ERROR_FILE_NOT_FOUND;
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, (nOpenFlags & CFile::modeNoInherit) == 0};
    // CREATE_ALWAYS cuts an existing file only once its sharing mode admits
    // this open, so a file that another holds keeps its content.
    HANDLE hFile = ::CreateFileA(lpszFileName, DesiredAccess(nOpenFlags), ShareMode(nOpenFlags), &sa,
                                 CreationDisposition(nOpenFlags), FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return static_cast<LONG>(::GetLastError());
    *phFile = reinterpret_cast<std::intptr_t>(hFile);
    return 0;
}

LONG AfxReadOsFile(std::intptr_t hFile, void* lpBuf, std::size_t nCount, std::size_t* pnRead) {
    auto* p = static_cast<char*>(lpBuf);
    std::size_t nRead = 0;
    LONG lOsError = 0;
    while (nRead < nCount) {
        DWORD n = 0;
        const DWORD nAsk = static_cast<DWORD>(std::min(nCount - nRead, kMaxChunk));
        if (!::ReadFile(HandleOf(hFile), p + nRead, nAsk, &n, nullptr)) {
            const DWORD dwError = ::GetLastError();
            if (dwError != ERROR_BROKEN_PIPE && dwError != ERROR_HANDLE_EOF)
                lOsError = static_cast<LONG>(dwError);
            break;
        }
        if (n == 0) break;
        nRead += n;
    }
    *pnRead = nRead;
    return lOsError;
}

LONG AfxWriteOsFile(std::intptr_t hFile, const void* lpBuf, std::size_t nCount) {
    const auto* p = static_cast<const char*>(lpBuf);
    while (nCount > 0) {
        DWORD n = 0;
        const DWORD nAsk = static_cast<DWORD>(std::min(nCount, kMaxChunk));
        if (!::WriteFile(HandleOf(hFile), p, nAsk, &n, nullptr)) return static_cast<LONG>(::GetLastError());
        if (n == 0) return ERROR_DISK_FULL;
        p += n;
        nCount -= n;
    }
    return 0;
}

LONG AfxFlushOsFile(std::intptr_t hFile) {
    // Consoles and pipes have nothing to flush to a disk.
    if (!::FlushFileBuffers(HandleOf(hFile)) && ::GetLastError() != ERROR_INVALID_HANDLE)
        return static_cast<LONG>(::GetLastError());
    return 0;
}

LONG AfxCloseOsFile(std::intptr_t hFile) {
    return ::CloseHandle(HandleOf(hFile)) ? 0 : static_cast<LONG>(::GetLastError());
}

LONG AfxSeekOsFile(std::intptr_t hFile, LONGLONG lOff, UINT nFrom, ULONGLONG* pnPosition) {
    const DWORD dwMethod =
        nFrom == CFile::current ? FILE_CURRENT : (nFrom == CFile::end ? FILE_END : FILE_BEGIN);
    LARGE_INTEGER distance;
    distance.QuadPart = lOff;
    LARGE_INTEGER position;
    if (!::SetFilePointerEx(HandleOf(hFile), distance, &position, dwMethod))
        return static_cast<LONG>(::GetLastError());
    *pnPosition = static_cast<ULONGLONG>(position.QuadPart);
    return 0;
}

LONG AfxGetOsFileLength(std::intptr_t hFile, ULONGLONG* pnLength) {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(HandleOf(hFile), &size)) return static_cast<LONG>(::GetLastError());
    *pnLength = static_cast<ULONGLONG>(size.QuadPart);
    return 0;
}

LONG AfxSetOsFileLength(std::intptr_t hFile, ULONGLONG nLength) {
    // The end of the file is set at the position: move there, cut, and come
    // back as near as the new length allows.
    ULONGLONG nPosition = 0;
    ULONGLONG nIgnored = 0;
    if (LONG lOsError = AfxSeekOsFile(hFile, 0, CFile::current, &nPosition); lOsError != 0) return lOsError;
    if (LONG lOsError = AfxSeekOsFile(hFile, static_cast<LONGLONG>(nLength), CFile::begin, &nIgnored);
        lOsError != 0)
        return lOsError;
    if (!::SetEndOfFile(HandleOf(hFile))) return static_cast<LONG>(::GetLastError());
    return AfxSeekOsFile(hFile, static_cast<LONGLONG>(std::min(nPosition, nLength)), CFile::begin, &nIgnored);
}

LONG AfxRemoveOsFile(LPCSTR lpszFileName) {
    if (lpszFileName == nullptr) return ERROR_FILE_NOT_FOUND;
    return ::DeleteFileA(lpszFileName) ? 0 : static_cast<LONG>(::GetLastError());
}
