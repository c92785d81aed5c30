// CFile over POSIX file descriptors.
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "afxfile.h"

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
void WriteBehind(std::intptr_t fd, off_t nStart, off_t nWritten) {
    const off_t nFrom = nStart / kWriteBehind * kWriteBehind;
    const off_t nTo = (nStart + nWritten) / kWriteBehind * kWriteBehind;
    if (nTo > nFrom) ::sync_file_range(static_cast<int>(fd), nFrom, nTo - nFrom, SYNC_FILE_RANGE_WRITE);
}

}  // namespace

CFile::~CFile() {
    if (m_hFile >= 0) ::close(m_hFile);
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    auto fail = [&](int nOsError) {
        if (pError != nullptr) {
            *pError = CFileException(CFileException::OsErrorToException(nOsError), nOsError, lpszFileName);
        }
        return FALSE;
    };
    if (m_hFile >= 0) return fail(EBUSY);
    if (lpszFileName == nullptr || *lpszFileName == '\0') return fail(ENOENT);

    const bool bCreate = (nOpenFlags & modeCreate) != 0;
    const bool bTruncate = bCreate && (nOpenFlags & modeNoTruncate) == 0;
    bool bCreated = false;
    int fd = OpenOrCreate(lpszFileName, AccessFlags(nOpenFlags), bCreate, &bCreated);
    if (fd < 0) return fail(errno);

    // Every step after the open undoes it on failure: the descriptor is
    // closed and a file this call created is removed again.
    auto undo = [&](int nOsError) {
        if (bCreated) ::unlink(lpszFileName);
        ::close(fd);
        return fail(nOsError);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return undo(errno);
    if (S_ISDIR(st.st_mode)) return undo(EISDIR);
    if (int op = LockOperation(nOpenFlags); op != 0 && ::flock(fd, op | LOCK_NB) != 0) return undo(errno);
    // Cut only once the lock is held, so a file that another holds keeps its
    // content. Devices (a terminal, /dev/null) have nothing to cut.
    if (bTruncate && !bCreated && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) return undo(errno);

    m_hFile = fd;
    m_strFileName = lpszFileName;
    return TRUE;
}

std::size_t CFile::ReadRaw(void* lpBuf, std::size_t nCount) {
    auto* p = static_cast<char*>(lpBuf);
    std::size_t nRead = 0;
    while (nRead < nCount) {
        ssize_t n = ::read(m_hFile, p + nRead, nCount - nRead);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowOsError(errno);
        }
        if (n == 0) break;
        nRead += static_cast<std::size_t>(n);
    }
    return nRead;
}

void CFile::WriteRaw(const void* lpBuf, std::size_t nCount) {
    const auto* p = static_cast<const char*>(lpBuf);
    const off_t nStart = ::lseek(m_hFile, 0, SEEK_CUR);
    // The OS moves at most about 2 GiB in one call; keep calling until all is out.
    while (nCount > 0) {
        ssize_t n = ::write(m_hFile, p, nCount);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowOsError(errno);
        }
        if (n == 0) ThrowOsError(ENOSPC);
        p += n;
        nCount -= static_cast<std::size_t>(n);
    }
    if (nStart >= 0) WriteBehind(m_hFile, nStart, p - static_cast<const char*>(lpBuf));
}

void CFile::Flush() {
    if (m_hFile < 0) ThrowOsError(EBADF);
    if (::fsync(m_hFile) != 0 && errno != EINVAL) ThrowOsError(errno);
}

void CFile::Close() {
    if (m_hFile < 0) return;
    int fd = m_hFile;
    m_hFile = -1;
    if (::close(fd) != 0 && errno != EINTR) ThrowOsError(errno);
}

void CFile::Abort() {
    if (m_hFile < 0) return;
    ::close(m_hFile);
    m_hFile = -1;
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    if (m_hFile < 0) ThrowOsError(EBADF);
    int whence = nFrom == current ? SEEK_CUR : (nFrom == end ? SEEK_END : SEEK_SET);
    off_t pos = ::lseek(m_hFile, static_cast<off_t>(lOff), whence);
    if (pos < 0) ThrowOsError(errno);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetPosition() const {
    if (m_hFile < 0) ThrowOsError(EBADF);
    off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
    if (pos < 0) ThrowOsError(errno);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const {
    if (m_hFile < 0) ThrowOsError(EBADF);
    struct stat st {};
    if (::fstat(m_hFile, &st) != 0) ThrowOsError(errno);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG dwNewLen) {
    if (m_hFile < 0) ThrowOsError(EBADF);
    if (::ftruncate(m_hFile, static_cast<off_t>(dwNewLen)) != 0) ThrowOsError(errno);
}

void PASCAL CFile::Remove(LPCSTR lpszFileName) {
    // Files and links only, as on the platform: a device (/dev/full) or a
    // pipe that was opened as a file is never unlinked.
    struct stat st {};
    int nOsError = 0;
    if (lpszFileName == nullptr) {
        nOsError = ENOENT;
    } else if (::lstat(lpszFileName, &st) != 0) {
        nOsError = errno;
    } else if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        nOsError = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    } else if (::unlink(lpszFileName) != 0) {
        nOsError = errno;
    }
    if (nOsError != 0) {
        AfxThrowFileException(CFileException::OsErrorToException(nOsError), nOsError, lpszFileName);
    }
}

void CFile::ThrowNotOpen() const { ThrowOsError(EBADF); }
