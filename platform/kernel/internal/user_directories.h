// The user's own directories, for the platform layers only: where per-user
// files and lock files go.
#pragma once

#include <string>

namespace corvane::kernel {

// The user's configuration directory: $XDG_CONFIG_HOME, else $HOME/.config
// (read anew each call; "." stands for a missing home).
std::string UserConfigDirectory();

// A directory only this user can write, for lock files: $XDG_RUNTIME_DIR/corvane
// when that directory is set, else /tmp/corvane-UID, or when another user
// made that one first (it is a link, not ours or writable by others)
// ~/.cache/corvane in the effective user's home. Created when missing; empty
// when none of them is ours alone.
std::string UserLockDirectory();

}  // namespace corvane::kernel
