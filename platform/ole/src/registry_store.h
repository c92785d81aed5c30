// The registry file: where it is, reading it, and changing it under a lock.
#pragma once

#include <functional>
#include <string>

#include "registry_file.h"
#include "winerror.h"

namespace corvane::ole::registry {

// CORVANE_REGISTRY, else $XDG_CONFIG_HOME/corvane/registry, else
// $HOME/.config/corvane/registry (read anew on every call).
std::string StorePath();

// Reads the registry: ERROR_SUCCESS (no file is an empty registry),
// ERROR_REGISTRY_IO_FAILED when the file cannot be read, ERROR_REGISTRY_CORRUPT
// when it is not a registry file.
LONG Load(Key& root);

// A change: answers ERROR_SUCCESS and sets changed when it altered the keys.
using Change = std::function<LONG(Key& root, bool& changed)>;

// Runs change on the registry under an exclusive lock (a lock file beside the
// registry) and, when it changed something, replaces the file whole (a new
// file renamed over it, flushed), so that readers see the old or the new file
// and concurrent writers never lose each other's keys. A registry file that
// is a link is written through to the file it leads to. A registry that
// cannot be read or is corrupt is left as it is and its error answered.
LONG Update(const Change& change);

}  // namespace corvane::ole::registry
