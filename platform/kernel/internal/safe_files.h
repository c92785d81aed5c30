// Files that must survive a crash or a race, for the platform layers only.
//
// One place for what the registry, module resources and the kernel's file
// functions need: descriptors closed on every path, files created only where
// no name exists yet (never through a link), contents replaced by renaming a
// complete and flushed file over the old one (then flushing the directory),
// and advisory locks. Errors are errno values.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::kernel {

// A file descriptor, closed when it goes out of scope.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    // Closes now; 0, or the errno of a failed close (a deferred write error).
    int close();

private:
    int fd_ = -1;
};

// Writes all size bytes; 0 or errno.
int WriteAll(int fd, const void* data, std::size_t size);
// Reads exactly size bytes at offset; 0, errno, or EIO for a file that ends first.
int ReadAt(int fd, std::size_t offset, void* to, std::size_t size);
// Reads from the current position to the end; 0 or errno. Refuses (EFBIG)
// to read more than limit bytes.
int ReadToEnd(int fd, std::string& out, std::size_t limit);

// Opens a regular file for reading (through links, as readers do); a
// directory, device or pipe is refused (EISDIR, EINVAL). size gets its length.
UniqueFd OpenRegularForReading(const std::string& path, std::size_t* size, int* error);

// The directory of a path ("." for a bare name, "/" for a name in the root).
std::string DirectoryOf(const std::string& path);

// Creates the directory and its missing parents with the given mode; 0 or errno.
int MakeDirectories(const std::string& dir, mode_t mode);

// Creates a new, empty file named dir + "/" + prefix + a number in upper-case
// hexadecimal (1 to FFFF) + ".TMP", exclusively: a name that exists, a link
// among them, is passed over for the next number. Starts at first (any
// number when 0) and tries each number once. The file has mode 0666 less
// the umask. Answers the open descriptor (write only) and the name, or an
// invalid descriptor and the errno.
UniqueFd CreateUniqueFile(const std::string& dir, std::string_view prefix, unsigned first, std::string* path,
                          unsigned* number, int* error);

// Flushes the directory that holds path, so that a rename or a creation in
// it survives a crash; 0 or errno.
int FlushDirectoryOf(const std::string& path);

// Renames source over target, the last step of replacing a file:
//  - a target that is a link is replaced as a link (never written through);
//  - a target that is not a regular file or a link (a directory, a device,
//    a pipe) is refused with EPERM;
//  - a target that another open file holds with an advisory lock (as the
//    GUI library's exclusive and deny-write sharing modes take them) is
//    refused with EBUSY; the lock is taken for the length of the rename, so
//    that nobody who locks it in between sees it replaced under the lock;
//  - with flush, the source's data is flushed first and the directory after.
// 0 or errno; on failure source and target are as they were.
int ReplaceFile(const std::string& source, const std::string& target, bool flush);

// The file a path names once every link on its final component is followed
// (a link to a link, relative links read from their own directory); the path
// itself when it is no link. ELOOP after 40 links.
int ResolveFinalLinks(const std::string& path, std::string* resolved);

// Replaces the content of path with data: a new file in the same directory,
// written and flushed, renamed over the old one, the directory flushed.
// When path is a link the file it leads to is replaced and the link stays.
// The new file keeps the mode of the file it replaces; where there was none,
// it gets newFileMode (0: 0666 less the umask). On failure the old file is
// intact and no new file is left. 0 or errno.
int ReplaceFileContents(const std::string& path, std::string_view data, mode_t newFileMode = 0);

// An exclusive advisory lock on a lock file (created when missing, never
// through a link), waited for; released when the object goes.
class FileLock {
public:
    // error (may be null) gets 0 or the errno.
    FileLock(const std::string& path, int* error);
    bool held() const { return fd_.valid(); }

private:
    UniqueFd fd_;
};

}  // namespace corvane::kernel
