// Files over POSIX file descriptors.
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "afxfile.h"
#include "port.h"

namespace {

int AccessFlags(UINT nOpenFlags) {
    switch (nOpenFlags & 0x3) {
        case CFile::modeWrite:
            return O_WRONLY;
        case CFile::modeReadWrite:
            return O_RDWR;
        default:
            return O_RDONLY;
    }
}

// The advisory lock that stands for the sharing mode; 0 for none.
int LockOperation(UINT nOpenFlags) {
    switch (nOpenFlags & 0x70) {
        case CFile::shareExclusive:
        case CFile::shareDenyRead:
            return LOCK_EX;
        case CFile::shareDenyWrite:
            return LOCK_SH;
        default:
            return 0;
    }
}

// Opens an existing file, or (with bCreate) creates a new one; *pbCreated
// tells which. Creating uses O_EXCL so that a file made by someone else in
// between is never taken for our own.
int OpenOrCreate(LPCSTR path, int access, bool bCreate, bool* pbCreated) {
    *pbCreated = false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path, access | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT || !bCreate) return fd;
        fd = ::open(path, access | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            *pbCreated = true;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// A file written in order has its dirty pages handed to the disk every
// kWriteBehind bytes, as the platform's cache manager writes behind a
// writer: a later Flush then waits for the last piece only, not for all of
// a large file at once. Only starts the writing; errors show at Flush.
constexpr off_t kWriteBehind = off_t{8} << 20;

// A write from nStart of nWritten bytes completes every piece that ends
// after nStart and at or before its own end.
void WriteBehind(int fd, off_t nStart, off_t nWritten) {
    const off_t nFrom = nStart / kWriteBehind * kWriteBehind;
    const off_t nTo = (nStart + nWritten) / kWriteBehind * kWriteBehind;
    if (nTo > nFrom) ::sync_file_range(fd, nFrom, nTo - nFrom, SYNC_FILE_RANGE_WRITE);
}

}  // namespace

const LONG afxOsErrorNotOpen = EBADF;
const LONG afxOsErrorBusy = EBUSY;

LONG AfxOpenOsFile(LPCSTR lpszFileName, UINT nOpenFlags, std::intptr_t* phFile) {
    if (lpszFileName == nullptr || *lpszFileName == '\0') return ENOENT;

    const bool bCreate = (nOpenFlags & CFile::modeCreate) != 0;
    const bool bTruncate = bCreate && (nOpenFlags & CFile::modeNoTruncate) == 0;
    bool bCreated = false;
    int fd = OpenOrCreate(lpszFileName, AccessFlags(nOpenFlags), bCreate, &bCreated);
    if (fd < 0) return errno;

    // Every step after the open undoes it on failure: the descriptor is
    // closed and a file this call created is removed again.
    auto undo = [&](int nOsError) {
        if (bCreated) ::unlink(lpszFileName);
        ::close(fd);
        return nOsError;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return undo(errno);
    if (S_ISDIR(st.st_mode)) return undo(EISDIR);
    if (int op = LockOperation(nOpenFlags); op != 0 && ::flock(fd, op | LOCK_NB) != 0) return undo(errno);
    // Cut only once the lock is held, so a file that another holds keeps its
    // content. Devices (a terminal, /dev/null) have nothing to cut.
    if (bTruncate && !bCreated && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) return undo(errno);

    *phFile = fd;
    return 0;
}

LONG AfxReadOsFile(std::intptr_t hFile, void* lpBuf, std::size_t nCount, std::size_t* pnRead) {
    auto* p = static_cast<char*>(lpBuf);
    std::size_t nRead = 0;
    while (nRead < nCount) {
        ssize_t n = ::read(static_cast<int>(hFile), p + nRead, nCount - nRead);
        if (n < 0) {
            if (errno == EINTR) continue;
            *pnRead = nRead;
            return errno;
        }
        if (n == 0) break;
        nRead += static_cast<std::size_t>(n);
    }
    *pnRead = nRead;
    return 0;
}

LONG AfxWriteOsFile(std::intptr_t hFile, const void* lpBuf, std::size_t nCount) {
    const int fd = static_cast<int>(hFile);
    const auto* p = static_cast<const char*>(lpBuf);
    const off_t nStart = ::lseek(fd, 0, SEEK_CUR);
    // The OS moves at most about 2 GiB in one call; keep calling until all is out.
    while (nCount > 0) {
        ssize_t n = ::write(fd, p, nCount);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        p += n;
        nCount -= static_cast<std::size_t>(n);
    }
    if (nStart >= 0) WriteBehind(fd, nStart, p - static_cast<const char*>(lpBuf));
    return 0;
}

LONG AfxFlushOsFile(std::intptr_t hFile) {
    // Devices and pipes cannot be synchronised (EINVAL): nothing to flush.
    if (::fsync(static_cast<int>(hFile)) != 0 && errno != EINVAL) return errno;
    return 0;
}

LONG AfxCloseOsFile(std::intptr_t hFile) {
    // The descriptor is gone whatever close answers; EINTR loses nothing.
    if (::close(static_cast<int>(hFile)) != 0 && errno != EINTR) return errno;
    return 0;
}

LONG AfxSeekOsFile(std::intptr_t hFile, LONGLONG lOff, UINT nFrom, ULONGLONG* pnPosition) {
    const int whence = nFrom == CFile::current ? SEEK_CUR : (nFrom == CFile::end ? SEEK_END : SEEK_SET);
    const off_t pos = ::lseek(static_cast<int>(hFile), static_cast<off_t>(lOff), whence);
    if (pos < 0) return errno;
    *pnPosition = static_cast<ULONGLONG>(pos);
    return 0;
}

LONG AfxGetOsFileLength(std::intptr_t hFile, ULONGLONG* pnLength) {
    struct stat st {};
    if (::fstat(static_cast<int>(hFile), &st) != 0) return errno;
    *pnLength = static_cast<ULONGLONG>(st.st_size);
    return 0;
}

LONG AfxSetOsFileLength(std::intptr_t hFile, ULONGLONG nLength) {
    return ::ftruncate(static_cast<int>(hFile), static_cast<off_t>(nLength)) != 0 ? errno : 0;
}

LONG AfxRemoveOsFile(LPCSTR lpszFileName) {
    // Files and links only, as on the platform: a device (/dev/full) or a
    // pipe that was opened as a file is never unlinked.
    struct stat st {};
    if (lpszFileName == nullptr) return ENOENT;
    if (::lstat(lpszFileName, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    return ::unlink(lpszFileName) != 0 ? errno : 0;
}
