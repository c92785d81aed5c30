// MoveFileEx, GetTempFileName and GetFullPathName over the safe-file seam.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "last_error.h"
#include "safe_files.h"
#include "winbase.h"

using corvane::kernel::CreateUniqueFile;
using corvane::kernel::FailWithErrno;
using corvane::kernel::ReplaceFile;
using corvane::kernel::UniqueFd;

BOOL WINAPI MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    if (lpExistingFileName == nullptr || lpNewFileName == nullptr) return FailWithErrno(EINVAL, FALSE);
    // Without MOVEFILE_REPLACE_EXISTING an existing target is refused. rename()
    // cannot refuse on its own, so a hard link makes the new name, failing
    // when it exists, and the old name goes after it.
    if ((dwFlags & MOVEFILE_REPLACE_EXISTING) == 0) {
        // link refuses an existing name, even a dangling link, with EEXIST; the old name is
        // removed only after the new one exists.
        if (::link(lpExistingFileName, lpNewFileName) != 0) return FailWithErrno(errno, FALSE);
        ::unlink(lpExistingFileName);
        // Write-through flushes only the new name's directory.
        if (dwFlags & MOVEFILE_WRITE_THROUGH) corvane::kernel::FlushDirectoryOf(lpNewFileName);
        return TRUE;
    }
    // ReplaceFile handles targets that are links, locked (EBUSY) or not regular (EPERM); flush
    // follows MOVEFILE_WRITE_THROUGH.
    const int error = ReplaceFile(lpExistingFileName, lpNewFileName, (dwFlags & MOVEFILE_WRITE_THROUGH) != 0);
    return error == 0 ? TRUE : FailWithErrno(error, FALSE);
}

UINT WINAPI GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
    if (lpPathName == nullptr || lpTempFileName == nullptr) return FailWithErrno(EINVAL, 0U);
    // At most three prefix bytes are used, as by the platform; strnlen reads no further than that.
    const std::string prefix(lpPrefixString != nullptr ? lpPrefixString : "",
                             lpPrefixString != nullptr ? strnlen(lpPrefixString, 3) : 0);
    const std::string dir = *lpPathName != '\0' ? lpPathName : ".";
    std::string name;
    // Only the low 16 bits count: 0x12345 gives the prefix followed by 2345.TMP.
    UINT number = uUnique & 0xFFFF;
    // A non-zero number only forms the name; no file is created or checked.
    if (number != 0) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%X.TMP", number);
        name = (dir.back() == '/' ? dir : dir + "/") + prefix + suffix;
    } else {
        int error = 0;
        // CreateUniqueFile makes the file and answers its number; the descriptor closes at the end
        // of this block, and the empty file stays.
        UniqueFd fd = CreateUniqueFile(dir, prefix, 0, &name, &number, &error);
        if (!fd.valid()) return FailWithErrno(error, 0U);
    }
    // A file created for uUnique 0 is removed before failing.
    if (name.size() >= MAX_PATH) {
        if (uUnique == 0) ::unlink(name.c_str());
        return FailWithErrno(ENAMETOOLONG, 0U);
    }
    // The caller's buffer must hold MAX_PATH bytes, the most this copies.
    std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
    return number;
}

DWORD WINAPI GetFullPathName(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
    if (lpFileName == nullptr || *lpFileName == '\0') return FailWithErrno(EINVAL, DWORD{0});
    std::string path = lpFileName;
    // A relative name is joined to the current directory, which must fit in 4096 bytes.
    if (path.front() != '/') {
        std::vector<char> cwd(4096);
        if (::getcwd(cwd.data(), cwd.size()) == nullptr) return FailWithErrno(errno, DWORD{0});
        path = std::string(cwd.data()) + "/" + path;
    }
    // Resolve "." and ".." by name; a trailing separator stays.
    const bool bTrailing = path.back() == '/';
    std::vector<std::string> parts;
    // Empty parts and "." are dropped, and ".." removes the previous part but stops at the root:
    // "/a/./b/../c/" gives "/a/c/".
    for (std::size_t at = 0; at < path.size();) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(at, slash - at);
        at = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string full;
    for (const std::string& part : parts) full += "/" + part;
    // The root alone becomes "/", for example from "/..".
    if (full.empty() || bTrailing) full += "/";
    // Too small or no buffer: the answer is the size needed, NUL included.
    if (full.size() + 1 > nBufferLength || lpBuffer == nullptr) return static_cast<DWORD>(full.size() + 1);
    std::memcpy(lpBuffer, full.c_str(), full.size() + 1);
    if (lpFilePart != nullptr) {
        // lpFilePart is the last component in lpBuffer, or null when the path ends in '/'.
        const std::size_t last = full.rfind('/') + 1;
        *lpFilePart = last < full.size() ? lpBuffer + last : nullptr;
    }
    return static_cast<DWORD>(full.size());
}
