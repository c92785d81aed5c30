// File handles that ask what a name is: CreateFile opens a path only
// (O_PATH: never read or written, so a pipe or a device is opened without
// waiting for the other end), GetFileType, GetFileInformationByHandle,
// GetFinalPathNameByHandle; and GetTempPath.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "handles.h"
#include "last_error.h"
#include "fileapi.h"
#include "winbase.h"

using corvane::kernel::FileObject;
using corvane::kernel::UniqueFd;

namespace {

// Null for null, INVALID_HANDLE_VALUE, or a kernel object that is not a file, such as a named
// mutex; the dynamic_cast checks the type behind the handle.
FileObject* FileOf(HANDLE hFile) {
    if (hFile == nullptr || hFile == INVALID_HANDLE_VALUE) return nullptr;
    return dynamic_cast<FileObject*>(static_cast<corvane::kernel::KernelObject*>(hFile));
}

// False when the handle is no file or fstat fails.
bool StatOf(HANDLE hFile, struct stat* info) {
    const FileObject* file = FileOf(hFile);
    return file != nullptr && ::fstat(file->fd(), info) == 0;
}

// Copies text and its NUL to a buffer of size bytes as the platform's path
// functions do: the length when it fits, else the size needed.
DWORD CopyOut(const std::string& text, LPSTR lpBuffer, DWORD nSize) {
    // The answer counts the NUL only when the text does not fit or there is no buffer: a 4-byte
    // text answers 4 into 5 bytes, and 5 into 4 bytes, writing nothing.
    if (text.size() + 1 > nSize || lpBuffer == nullptr) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(lpBuffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

}  // namespace

HANDLE WINAPI CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                         DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
    using corvane::kernel::FailWithErrno;
    // Only opening an existing name with no access is supported; anything else fails with EINVAL.
    if (lpFileName == nullptr || dwDesiredAccess != 0 || dwCreationDisposition != OPEN_EXISTING)
        return FailWithErrno(EINVAL, INVALID_HANDLE_VALUE);
    // Links on the way are followed; fd closes itself on each failure below.
    UniqueFd fd(::open(lpFileName, O_PATH | O_CLOEXEC));
    if (!fd.valid()) return FailWithErrno(errno, INVALID_HANDLE_VALUE);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return FailWithErrno(errno, INVALID_HANDLE_VALUE);
    // A directory opens only with FILE_FLAG_BACKUP_SEMANTICS, as on the platform.
    if (S_ISDIR(info.st_mode) && (dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) == 0)
        return FailWithErrno(EISDIR, INVALID_HANDLE_VALUE);
    // FileOf casts back from this KernelObject pointer; CloseHandle deletes it.
    return static_cast<corvane::kernel::KernelObject*>(new FileObject(std::move(fd)));
}

DWORD WINAPI GetFileType(HANDLE hFile) {
    struct stat info {};
    if (!StatOf(hFile, &info)) return FILE_TYPE_UNKNOWN;
    // Sockets count as pipes; a block device or anything else is unknown.
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return FILE_TYPE_DISK;
    if (S_ISCHR(info.st_mode)) return FILE_TYPE_CHAR;
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
    struct stat info {};
    if (lpFileInformation == nullptr || !StatOf(hFile, &info)) return FALSE;
    *lpFileInformation = {};
    // Only the directory or the normal (0x80) attribute is set; times stay zero from the reset
    // above.
    lpFileInformation->dwFileAttributes = S_ISDIR(info.st_mode) ? 0x10 /* FILE_ATTRIBUTE_DIRECTORY */ : 0x80;
    const auto device = static_cast<std::uint64_t>(info.st_dev);
    // The device number is folded to 32 bits by XOR of its halves: 0x100000803 gives 0x802.
    lpFileInformation->dwVolumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    lpFileInformation->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    lpFileInformation->nFileSizeLow = static_cast<DWORD>(size);
    lpFileInformation->nNumberOfLinks = static_cast<DWORD>(info.st_nlink);
    const auto index = static_cast<std::uint64_t>(info.st_ino);
    lpFileInformation->nFileIndexHigh = static_cast<DWORD>(index >> 32);
    lpFileInformation->nFileIndexLow = static_cast<DWORD>(index);
    return TRUE;
}

DWORD WINAPI GetFinalPathNameByHandle(HANDLE hFile, LPSTR lpszFilePath, DWORD cchFilePath, DWORD) {
    const FileObject* file = FileOf(hFile);
    if (file == nullptr) return 0;
    // The kernel keeps the path an open file was reached by, links resolved.
    const std::string link = "/proc/self/fd/" + std::to_string(file->fd());
    std::string path(4096, '\0');
    const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    // 0 on a readlink error, a path that may have been cut at 4096 bytes, or a target that is no
    // absolute path, such as the description of a pipe or socket.
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size() || path[0] != '/') return 0;
    path.resize(static_cast<std::size_t>(n));
    return CopyOut(path, lpszFilePath, cchFilePath);
}

DWORD WINAPI GetTempPath(DWORD nBufferLength, LPSTR lpBuffer) {
    const char* tmpdir = std::getenv("TMPDIR");
    // A TMPDIR that is not absolute is ignored in favour of /tmp.
    std::string dir = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
    // Ends in '/', as the platform's temporary path ends in its separator.
    if (dir.back() != '/') dir += '/';
    return CopyOut(dir, lpBuffer, nBufferLength);
}
