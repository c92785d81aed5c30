// The platform layers' one place for files that must survive a crash or a race.
#include "safe_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>  // clock_gettime: POSIX, through the C header
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace corvane::kernel {

// The self-check matters: without it, moving a UniqueFd into itself would close the descriptor and
// then take back a closed number.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

// Hands the descriptor to the caller, who must close it; the UniqueFd is left empty (-1) and will
// close nothing.
int UniqueFd::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

int UniqueFd::close() {
    if (fd_ < 0) return EBADF;
    // EINTR from close counts as success: the descriptor is already released, so it is not closed
    // again. An empty UniqueFd answers EBADF.
    return ::close(release()) == 0 || errno == EINTR ? 0 : errno;
}

// Loops over short writes until every byte is out and answers 0 or an errno. A write of zero bytes
// is reported as ENOSPC so the loop cannot spin forever.
int WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// Reads exactly size bytes from offset with pread, which leaves the file position alone. Reaching
// end of file first answers EIO. For example, asking for 100 bytes at offset 50 of a 120-byte file
// fails.
int ReadAt(int fd, std::size_t offset, void* to, std::size_t size) {
    char* p = static_cast<char*>(to);
    while (size > 0) {
        ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        p += n;
        offset += static_cast<std::size_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// Appends to out until end of file, failing with EFBIG once out would grow past limit bytes.
// Whatever was read before a failure stays in out.
int ReadToEnd(int fd, std::string& out, std::size_t limit) {
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (static_cast<std::size_t>(n) > limit - out.size()) return EFBIG;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

UniqueFd OpenRegularForReading(const std::string& path, std::size_t* size, int* error) {
    // O_NONBLOCK keeps the open of a FIFO or device from hanging; such files are then rejected by
    // the S_ISREG check.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        *error = errno;
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        *error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return {};
    }
    if (size != nullptr) *size = static_cast<std::size_t>(info.st_size);
    *error = 0;
    return fd;
}

// "/a/b" gives "/a", "/a" gives "/", and "a" gives ".". Callers rely on "/" and "." being their
// own parents to stop recursing.
std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates missing parents first, from the root down. An existing non-directory anywhere on the
// path gives ENOTDIR. EEXIST from mkdir is accepted, so two processes creating the same path do
// not fail each other.
int MakeDirectories(const std::string& dir, mode_t mode) {
    struct stat info {};
    if (::stat(dir.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    const std::string parent = DirectoryOf(dir);
    if (parent != dir) {
        if (int error = MakeDirectories(parent, mode); error != 0) return error;
    }
    return ::mkdir(dir.c_str(), mode) == 0 || errno == EEXIST ? 0 : errno;
}

// Tries names prefix + hex number + ".TMP" with numbers in 1..0xFFFF, starting at first and
// wrapping. For example, first 0xFFFF gives 0xFFFF on the first attempt and 1 on the next. Every
// number is tried at most once. EEXIST moves on to the next number; any other error stops at once.
UniqueFd CreateUniqueFile(const std::string& dir, std::string_view prefix, unsigned first, std::string* path,
                          unsigned* number, int* error) {
    if (first == 0) {
        // Any starting point will do; time and process keep concurrent callers apart.
        struct timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        first = static_cast<unsigned>(now.tv_nsec) ^ (static_cast<unsigned>(::getpid()) << 4);
    }
    const std::string base = (dir.empty() || dir.back() == '/' ? dir : dir + "/") + std::string(prefix);
    *error = EEXIST;
    for (unsigned attempt = 0; attempt < 0xFFFF; ++attempt) {
        const unsigned unique = (first + attempt - 1) % 0xFFFF + 1;
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%X.TMP", unique);
        std::string name = base + suffix;
        // O_EXCL with O_CREAT never follows a link: a planted link is an existing name.
        UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.valid()) {
            *path = std::move(name);
            if (number != nullptr) *number = unique;
            *error = 0;
            return fd;
        }
        if (errno != EEXIST) {
            *error = errno;
            break;
        }
    }
    return {};
}

// fsync on the directory makes a rename or create in it durable, not just the file's data.
int FlushDirectoryOf(const std::string& path) {
    UniqueFd dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return errno;
    // Some file systems cannot flush a directory; there is nothing more to do then.
    if (::fsync(dir.get()) != 0 && errno != EINVAL && errno != EROFS) return errno;
    return 0;
}

// Replaces target by source with rename. A target that is a regular file is opened and locked
// without waiting, so a file another process holds with flock gives EBUSY rather than being
// swapped out. A symbolic link target is replaced itself, not followed. The lock is held until the
// rename is done.
int ReplaceFile(const std::string& source, const std::string& target, bool flush) {
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return EPERM;
    UniqueFd held;
    if (::lstat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return EISDIR;
        if (S_ISREG(info.st_mode)) {
            held = UniqueFd(::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            // ELOOP here means the target was a link when opened though it was not when checked;
            // this is reported as busy.
            if (!held.valid()) return errno == ELOOP ? EBUSY : errno;
            if (::flock(held.get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? EBUSY : errno;
        } else if (!S_ISLNK(info.st_mode)) {
            return EPERM;
        }
    } else if (errno != ENOENT) {
        return errno;
    }
    // The data is flushed before the rename, so after a crash the target name never points at a
    // file whose contents never reached the disk.
    if (flush) {
        UniqueFd data(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!data.valid()) return errno;
        if (::fsync(data.get()) != 0 && errno != EINVAL) return errno;
    }
    if (::rename(source.c_str(), target.c_str()) != 0) return errno;
    return flush ? FlushDirectoryOf(target) : 0;
}

// Follows links at the last component only, up to 41 hops, and answers the first path that is not
// a link, including one that does not exist. Relative link text is taken from the link's own
// directory.
int ResolveFinalLinks(const std::string& path, std::string* resolved) {
    std::string current = path;
    for (int links = 0; links <= 40; ++links) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *resolved = current;
            return 0;
        }
        // Some links report size 0; they get a 256-byte buffer. One spare byte lets a full buffer
        // be told apart from a result that fits exactly.
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0) return errno;
        if (static_cast<std::size_t>(n) >= target.size()) return ENAMETOOLONG;
        std::string next(target.data(), static_cast<std::size_t>(n));
        if (next.empty()) return ENOENT;
        if (next.front() == '/') {
            current = std::move(next);
        } else {
            std::string joined = DirectoryOf(current);
            joined += '/';
            joined += next;
            current = std::move(joined);
        }
    }
    return ELOOP;
}

// Writes data to a new temporary file beside the real target, flushes it, then renames it over the
// target, so readers see either the old or the new contents whole. A link at path is followed, so
// the link itself survives.
int ReplaceFileContents(const std::string& path, std::string_view data, mode_t newFileMode) {
    std::string target;
    if (int error = ResolveFinalLinks(path, &target); error != 0) return error;
    // The mode the file has now, which the new file takes over.
    struct stat old {};
    mode_t mode = newFileMode;
    if (::stat(target.c_str(), &old) == 0)
        mode = old.st_mode & 07777;
    else if (errno != ENOENT)
        return errno;
    std::string temporary;
    int error = 0;
    UniqueFd fd = CreateUniqueFile(DirectoryOf(target), ".corvane-", 0, &temporary, nullptr, &error);
    if (!fd.valid()) return error;
    if (mode != 0 && ::fchmod(fd.get(), mode) != 0) error = errno;
    if (error == 0) error = WriteAll(fd.get(), data.data(), data.size());
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    // The file is always closed. A close error is kept only when nothing failed before it.
    if (int closed = fd.close(); error == 0) error = closed;
    if (error == 0) error = ReplaceFile(temporary, target, true);
    // On any failure the temporary file is removed, so no stray .TMP file is left behind.
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

// The lock stays held for as long as fd_ stays open. On failure fd_ stays empty and *error holds
// the errno.
FileLock::FileLock(const std::string& path, int* error) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    int result = 0;
    if (!fd.valid()) {
        result = errno;
    } else {
        while (::flock(fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                result = errno;
                break;
            }
        }
        if (result == 0) fd_ = std::move(fd);
    }
    if (error != nullptr) *error = result;
}

}  // namespace corvane::kernel
