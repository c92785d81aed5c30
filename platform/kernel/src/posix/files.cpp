// CopyFile and DeleteFile over POSIX file descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "winbase.h"

namespace {

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded (it can report a
    // deferred write error).
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool CopyContents(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        if (!WriteAll(to, buffer, got)) return false;
    }
}

}  // namespace

BOOL WINAPI CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    if (lpExistingFileName == nullptr || lpNewFileName == nullptr) return FALSE;
    FileDescriptor source(::open(lpExistingFileName, O_RDONLY | O_CLOEXEC));
    if (!source.valid()) return FALSE;
    struct stat info {};
    if (::fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode)) return FALSE;

    // A file is never copied onto itself: opening the target would cut the
    // source to nothing. The platform refuses this too.
    struct stat targetInfo {};
    if (::stat(lpNewFileName, &targetInfo) == 0 && targetInfo.st_dev == info.st_dev &&
        targetInfo.st_ino == info.st_ino) {
        return FALSE;
    }
    // The target is written in place: an existing file is cut to the copy's length.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (bFailIfExists ? O_EXCL : O_TRUNC);
    FileDescriptor target(::open(lpNewFileName, flags, info.st_mode & 0777));
    if (!target.valid()) return FALSE;
    if (!CopyContents(source.get(), target.get()) || !target.close()) {
        ::unlink(lpNewFileName);  // no half-written copy is left behind
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI DeleteFile(LPCSTR lpFileName) {
    if (lpFileName == nullptr) return FALSE;
    struct stat info {};
    // The platform deletes files only; a directory is refused.
    if (::lstat(lpFileName, &info) != 0 || S_ISDIR(info.st_mode)) return FALSE;
    return ::unlink(lpFileName) == 0 ? TRUE : FALSE;
}
