#include "registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>

namespace corvane::ole::registry {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the directory and its parents, as far as they are missing.
bool MakeDirectories(const std::string& dir) {
    struct stat info;
    if (::stat(dir.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    std::string parent = DirectoryOf(dir);
    if (parent != dir && !MakeDirectories(parent)) return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

LONG LoadFrom(const std::string& path, Key& root) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            root = Key();
            return ERROR_SUCCESS;
        }
        return ERROR_REGISTRY_IO_FAILED;
    }
    std::string text;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ERROR_REGISTRY_IO_FAILED;
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (text.empty()) {  // a file created empty holds no keys
        root = Key();
        return ERROR_SUCCESS;
    }
    auto parsed = ParseRegistry(text);
    if (!parsed) return ERROR_REGISTRY_CORRUPT;
    root = std::move(*parsed);
    return ERROR_SUCCESS;
}

LONG Replace(const std::string& path, const Key& root) {
    std::string data = SerializeRegistry(root);
    std::random_device random;
    std::string temporary = path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(random());
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.get() < 0) return ERROR_REGISTRY_IO_FAILED;
    bool written = WriteAll(fd.get(), data) && ::fsync(fd.get()) == 0;
    written = ::close(fd.release()) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return ERROR_REGISTRY_IO_FAILED;
    }
    return ERROR_SUCCESS;
}

}  // namespace

std::string StorePath() {
    if (const char* path = std::getenv("CORVANE_REGISTRY"); path && *path) return path;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/corvane/registry";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/corvane/registry";
}

LONG Load(Key& root) { return LoadFrom(StorePath(), root); }

LONG Update(const Change& change) {
    const std::string path = StorePath();
    if (!MakeDirectories(DirectoryOf(path))) return ERROR_REGISTRY_IO_FAILED;
    FileDescriptor lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0) return ERROR_REGISTRY_IO_FAILED;
    while (::flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR) return ERROR_REGISTRY_IO_FAILED;
    Key root;
    LONG status = LoadFrom(path, root);
    if (status != ERROR_SUCCESS) return status;
    bool changed = false;
    status = change(root, changed);
    if (status != ERROR_SUCCESS || !changed) return status;
    return Replace(path, root);  // the lock goes with the descriptor
}

}  // namespace corvane::ole::registry
