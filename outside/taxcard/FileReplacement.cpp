#include "FileReplacement.h"

#include <windows.h>

#include <filesystem>
#include <fstream>

namespace taxcard {

namespace {

bool WriteInPlace(const std::string& path, std::string_view bytes) {
    try {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        return static_cast<bool>(out);
    } catch (...) {
        return false;
    }
}

}  // namespace

bool ReplaceFileWith(const std::string& path, std::string_view bytes, const char* prefix) {
    // A device or a pipe (standard output by its name) has no content to
    // keep and cannot be replaced: it is written as it is.
    std::error_code error;
    const auto type = std::filesystem::status(path, error).type();
    if (!error && type != std::filesystem::file_type::regular &&
        type != std::filesystem::file_type::directory && type != std::filesystem::file_type::not_found)
        return WriteInPlace(path, bytes);

    char full[MAX_PATH];
    char* name = nullptr;
    const DWORD length = GetFullPathName(path.c_str(), MAX_PATH, full, &name);
    if (length == 0 || length >= MAX_PATH || name == nullptr) return false;
    *name = '\0';  // the directory
    char temporary[MAX_PATH];
    if (GetTempFileName(full, prefix, 0, temporary) == 0) return false;
    const bool written = WriteInPlace(temporary, bytes);
    // The write-through move puts the new file's data on disk before its name.
    if (written && MoveFileEx(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFile(temporary);
    return false;
}

}  // namespace taxcard
