#include "registry_store.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "safe_files.h"

namespace corvane::ole::registry {

namespace {

namespace files = corvane::kernel;

// A registry file is a few KiB; anything near this size is not one.
constexpr std::size_t kMaxRegistryFile = 64 * 1024 * 1024;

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

std::string StorePath() {
    if (const char* path = std::getenv("CORVANE_REGISTRY"); path && *path) return path;
    return files::UserConfigDirectory() + "/corvane/registry";
}

LONG Load(Key& root) { return LoadFrom(StorePath(), root); }

LONG Update(const Change& change) {
    const std::string path = StorePath();
    if (files::MakeDirectories(files::DirectoryOf(path), 0700) != 0) return ERROR_REGISTRY_IO_FAILED;
    int error = 0;
    files::FileLock lock(path + ".lock", &error);
    if (!lock.held()) return ERROR_REGISTRY_IO_FAILED;
    Key root;
    LONG status = LoadFrom(path, root);
    if (status != ERROR_SUCCESS) return status;
    bool changed = false;
    status = change(root, changed);
    if (status != ERROR_SUCCESS || !changed) return status;
    // A registry file that is a link keeps its link: the file it leads to is replaced.
    return files::ReplaceFileContents(path, SerializeRegistry(root)) == 0 ? ERROR_SUCCESS
                                                                          : ERROR_REGISTRY_IO_FAILED;
}

}  // namespace corvane::ole::registry
