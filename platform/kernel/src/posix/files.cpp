// CopyFile and DeleteFile over POSIX file descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "safe_files.h"
#include "winbase.h"

using corvane::kernel::UniqueFd;
using corvane::kernel::WriteAll;

namespace {

bool CopyContents(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        if (WriteAll(to, buffer, static_cast<std::size_t>(got)) != 0) return false;
    }
}

}  // namespace

BOOL WINAPI CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    if (lpExistingFileName == nullptr || lpNewFileName == nullptr) return FALSE;
    int error = 0;
    UniqueFd source = corvane::kernel::OpenRegularForReading(lpExistingFileName, nullptr, &error);
    struct stat info {};
    if (!source.valid() || ::fstat(source.get(), &info) != 0) return FALSE;

    // A file is never copied onto itself: opening the target would cut the
    // source to nothing. The platform refuses this too.
    struct stat targetInfo {};
    if (::stat(lpNewFileName, &targetInfo) == 0 && targetInfo.st_dev == info.st_dev &&
        targetInfo.st_ino == info.st_ino) {
        return FALSE;
    }
    // Refusing an existing target creates exclusively, so a link planted
    // under the name is never followed; replacing writes an existing file in place.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (bFailIfExists ? O_EXCL : O_TRUNC);
    UniqueFd target(::open(lpNewFileName, flags, info.st_mode & 0777));
    if (!target.valid()) return FALSE;
    if (!CopyContents(source.get(), target.get()) || target.close() != 0) {
        ::unlink(lpNewFileName);  // no half-written copy is left behind
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI DeleteFile(LPCSTR lpFileName) {
    if (lpFileName == nullptr) return FALSE;
    struct stat info {};
    // The platform deletes files only; a directory is refused. A link is
    // removed as a link, never followed.
    if (::lstat(lpFileName, &info) != 0 || S_ISDIR(info.st_mode)) return FALSE;
    return ::unlink(lpFileName) == 0 ? TRUE : FALSE;
}
