// Paths as the platform spells them: the directory a path lies in, and a name
// inside a directory, with the platform's directory separator ("\" on
// Windows, "/" elsewhere).
//
// Part of the kernel layer's own kit, which every platform builds (on Windows
// the rest of the layer is the SDK itself). Paths are multibyte text in the
// ANSI code page and are walked character by character, so the second byte
// of a double-byte character is never taken for a separator: in GBK, 0x5C
// ("\") is the trail byte of many characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::kernel {

// The directory of the NUL-terminated path: its bytes before its last
// directory separator ("" for a name in the root); nothing when the path
// has no separator.
std::optional<std::string> PathDirectory(const char* path);

// The path of name inside directory: directory, a directory separator, name.
std::string PathInDirectory(std::string_view directory, std::string_view name);

}  // namespace corvane::kernel
