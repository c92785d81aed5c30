// The registry files: where they are, reading them, and changing them under a
// lock.
#pragma once

#include <functional>
#include <string>

#include "registry_file.h"
#include "winerror.h"

namespace corvane::ole::registry {

// Each root key of the registry lives in a file of its own, as the platform
// keeps the machine's classes and each user's keys apart.
enum class Hive {
    // HKEY_CLASSES_ROOT: the registrations. CORVANE_REGISTRY, else
    // $XDG_CONFIG_HOME/corvane/registry, else $HOME/.config/corvane/registry.
    // May be a machine's file that the user only reads.
    ClassesRoot,
    // HKEY_CURRENT_USER: the user's own keys, in a file only the user reads
    // and writes (created 0600). CORVANE_USER_REGISTRY, else
    // $XDG_CONFIG_HOME/corvane/user-registry, else
    // $HOME/.config/corvane/user-registry.
    CurrentUser,
};

// The file of a hive (the environment is read anew on every call).
std::string StorePath(Hive hive);

// Reads a hive: ERROR_SUCCESS (no file is an empty registry),
// ERROR_REGISTRY_IO_FAILED when the file cannot be read, ERROR_REGISTRY_CORRUPT
// when it is not a registry file.
LONG Load(Hive hive, Key& root);

// A change: answers ERROR_SUCCESS and sets changed when it altered the keys.
using Change = std::function<LONG(Key& root, bool& changed)>;

// Runs change on a hive under an exclusive lock (a lock file beside the file)
// and, when it changed something, replaces the file whole (a new file renamed
// over it, flushed, the directory flushed), so that readers see the old or
// the new file and concurrent writers never lose each other's keys. The file
// keeps its mode; a new user's file is made 0600. A registry file that is a
// link is written through to the file it leads to. A registry that cannot be
// read or is corrupt is left as it is and its error answered; one that cannot
// be written answers ERROR_ACCESS_DENIED (no permission, a read-only file
// system), ERROR_DISK_FULL or ERROR_REGISTRY_IO_FAILED.
LONG Update(Hive hive, const Change& change);

}  // namespace corvane::ole::registry
