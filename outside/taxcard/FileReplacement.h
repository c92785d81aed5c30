// Writing a whole file so that a crash, a kill or a full disk never leaves a
// half-written one under its name: the bytes go to a new file in the same
// directory, which replaces the old file only once it is complete and on disk.
#pragma once

#include <string>
#include <string_view>

namespace taxcard {

// Replaces the file at path with bytes. False when it cannot: the old file
// (if any) is then intact and no new file is left. A new file's name is
// prefix, a number and ".TMP", never one the caller's readers would take
// for the file itself. A link at path is replaced, never followed.
bool ReplaceFileWith(const std::string& path, std::string_view bytes, const char* prefix);

}  // namespace taxcard
