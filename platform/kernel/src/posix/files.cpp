// CopyFile and DeleteFile over POSIX file descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "last_error.h"
#include "safe_files.h"
#include "winbase.h"

using corvane::kernel::FailWithErrno;
using corvane::kernel::UniqueFd;
using corvane::kernel::WriteAll;

namespace {

// Copies what is left of from to to; 0 or the errno of the failure.
int CopyContents(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        if (int error = WriteAll(to, buffer, static_cast<std::size_t>(got)); error != 0) return error;
    }
}

}  // namespace

BOOL WINAPI CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    if (lpExistingFileName == nullptr || lpNewFileName == nullptr) return FailWithErrno(EINVAL, FALSE);
    int error = 0;
    UniqueFd source = corvane::kernel::OpenRegularForReading(lpExistingFileName, nullptr, &error);
    if (!source.valid()) return FailWithErrno(error, FALSE);
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) return FailWithErrno(errno, FALSE);

    // A file is never copied onto itself: opening the target would cut the
    // source to nothing. The platform refuses this too.
    struct stat targetInfo {};
    if (::stat(lpNewFileName, &targetInfo) == 0 && targetInfo.st_dev == info.st_dev &&
        targetInfo.st_ino == info.st_ino) {
        return FailWithErrno(EBUSY, FALSE);
    }
    // Refusing an existing target creates exclusively, so a link planted
    // under the name is never followed; replacing writes an existing file in place.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (bFailIfExists ? O_EXCL : O_TRUNC);
    UniqueFd target(::open(lpNewFileName, flags, info.st_mode & 0777));
    if (!target.valid()) return FailWithErrno(errno, FALSE);
    error = CopyContents(source.get(), target.get());
    if (error == 0 && target.close() != 0) error = errno;
    if (error != 0) {
        ::unlink(lpNewFileName);  // no half-written copy is left behind
        return FailWithErrno(error, FALSE);
    }
    return TRUE;
}

BOOL WINAPI DeleteFile(LPCSTR lpFileName) {
    if (lpFileName == nullptr) return FailWithErrno(EINVAL, FALSE);
    struct stat info {};
    // The platform deletes files only; a directory is refused. A link is
    // removed as a link, never followed.
    if (::lstat(lpFileName, &info) != 0) return FailWithErrno(errno, FALSE);
    if (S_ISDIR(info.st_mode)) return FailWithErrno(EISDIR, FALSE);
    return ::unlink(lpFileName) == 0 ? TRUE : FailWithErrno(errno, FALSE);
}
