// The user's own directories: where the registry files are kept and where
// lock files are made. Found from the environment and the password database.
#include "user_directories.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "safe_files.h"

namespace corvane::kernel {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A directory that is ours alone: no link, owned by this user, not writable by others.
bool IsPrivateDirectory(const std::string& dir) {
    struct stat info {};
    return ::lstat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A home directory that only its user can add names to (it may be a link,
// as homes often are).
bool IsPrivateHome(const std::string& dir) {
    struct stat info {};
    return ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::string UserConfigDirectory() {
    if (std::string config = Environment("XDG_CONFIG_HOME"); !config.empty()) return config;
    std::string home = Environment("HOME");
    return (home.empty() ? std::string(".") : home) + "/.config";
}

namespace {

// dir, created 0700 when missing, when it is ours alone; else "".
std::string PrivateDirectory(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
    return IsPrivateDirectory(dir) ? dir : "";
}

// The home directory of the effective user, from the password database:
// not $HOME, which su keeps from the user before.
std::string EffectiveUserHome() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return "";
    return found->pw_dir;
}

}  // namespace

std::string UserLockDirectory() {
    std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (!runtime.empty() && IsPrivateDirectory(runtime)) return PrivateDirectory(runtime + "/corvane");
    // /tmp/corvane-UID is the user's unless another user made it first; a
    // directory in the user's home is then the user's own all the same.
    if (std::string dir = PrivateDirectory("/tmp/corvane-" + std::to_string(::geteuid())); !dir.empty())
        return dir;
    const std::string home = EffectiveUserHome();
    if (home.empty() || !IsPrivateHome(home)) return "";
    if (MakeDirectories(home + "/.cache", 0700) != 0) return "";
    return PrivateDirectory(home + "/.cache/corvane");
}

}  // namespace corvane::kernel
