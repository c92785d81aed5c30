// Paths with the platform's separator, found character by character in the
// ANSI code page (kit/corvane/paths.h).
#include "corvane/paths.h"

#include <mbstring.h>

#include "port.h"

namespace corvane::kernel {

std::optional<std::string> PathDirectory(const char* path) {
    const auto* text = reinterpret_cast<const unsigned char*>(path);
    const unsigned char* separator = _mbsrchr(text, static_cast<unsigned char>(port::PathSeparator()));
    if (separator == nullptr) return std::nullopt;
    return std::string(path, static_cast<std::size_t>(separator - text));
}

std::string PathInDirectory(std::string_view directory, std::string_view name) {
    std::string path;
    path.reserve(directory.size() + 1 + name.size());
    path.append(directory);
    path += port::PathSeparator();
    path.append(name);
    return path;
}

}  // namespace corvane::kernel
