#include "registry_store.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "safe_files.h"
#include "user_directories.h"

namespace corvane::ole::registry {

namespace {

namespace files = corvane::kernel;

// A registry file is a few KiB; anything near this size is not one.
constexpr std::size_t kMaxRegistryFile = 64 * 1024 * 1024;

// What a failed write of the file answers: the system's reason, where the
// registry's codes can tell it.
LONG WriteFailure(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        default:
            return ERROR_REGISTRY_IO_FAILED;
    }
}

LONG LoadFrom(const std::string& path, Key& root) {
    int error = 0;
    files::UniqueFd fd = files::OpenRegularForReading(path, nullptr, &error);
    if (!fd.valid()) {
        if (error == ENOENT) {
            root = Key();
            return ERROR_SUCCESS;
        }
        return ERROR_REGISTRY_IO_FAILED;
    }
    std::string text;
    error = files::ReadToEnd(fd.get(), text, kMaxRegistryFile);
    if (error == EFBIG) return ERROR_REGISTRY_CORRUPT;
    if (error != 0) return ERROR_REGISTRY_IO_FAILED;
    if (text.empty()) {  // a file created empty holds no keys
        root = Key();
        return ERROR_SUCCESS;
    }
    auto parsed = ParseRegistry(text);
    if (!parsed) return ERROR_REGISTRY_CORRUPT;
    root = std::move(*parsed);
    return ERROR_SUCCESS;
}

}  // namespace

std::string StorePath(Hive hive) {
    const bool user = hive == Hive::CurrentUser;
    if (const char* path = std::getenv(user ? "CORVANE_USER_REGISTRY" : "CORVANE_REGISTRY"); path && *path)
        return path;
    return files::UserConfigDirectory() + (user ? "/corvane/user-registry" : "/corvane/registry");
}

LONG Load(Hive hive, Key& root) { return LoadFrom(StorePath(hive), root); }

LONG Update(Hive hive, const Change& change) {
    const std::string path = StorePath(hive);
    if (int error = files::MakeDirectories(files::DirectoryOf(path), 0700); error != 0)
        return WriteFailure(error);
    int error = 0;
    files::FileLock lock(path + ".lock", &error);
    if (!lock.held()) return WriteFailure(error);
    Key root;
    LONG status = LoadFrom(path, root);
    if (status != ERROR_SUCCESS) return status;
    bool changed = false;
    status = change(root, changed);
    if (status != ERROR_SUCCESS || !changed) return status;
    // A registry file that is a link keeps its link: the file it leads to is
    // replaced. A user's file is the user's alone.
    error = files::ReplaceFileContents(path, SerializeRegistry(root), hive == Hive::CurrentUser ? 0600 : 0);
    return error == 0 ? ERROR_SUCCESS : WriteFailure(error);
}

}  // namespace corvane::ole::registry
