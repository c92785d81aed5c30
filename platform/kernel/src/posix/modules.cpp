// LoadLibrary, GetProcAddress and FreeLibrary over the dynamic loader.
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <strings.h>

#include "winbase.h"

namespace {

// The file the dynamic loader is asked for: "Name.dll" becomes "Name.so"
// (the suffix compared without regard to case, as file names are on the
// platform); every other name is used as given. A name with no "/" goes
// through the standard library search.
std::string ModuleFileName(const char* name) {
    std::string file(name);
    constexpr std::size_t kSuffix = 4;  // ".dll"
    if (file.size() > kSuffix && ::strcasecmp(file.c_str() + file.size() - kSuffix, ".dll") == 0) {
        file.replace(file.size() - kSuffix, kSuffix, ".so");
    }
    return file;
}

// The calling thread's last error, and the loader's reason for the last
// module it could not load (what FormatMessage shows for ERROR_MOD_NOT_FOUND).
thread_local DWORD lastError = 0;
thread_local std::string lastLoaderReason;

template <typename T>
T Failed(DWORD code, T answer) {
    lastError = code;
    return answer;
}

const char* SystemText(DWORD code) {
    switch (code) {
        case ERROR_INVALID_PARAMETER:
            return "The parameter is incorrect.";
        case ERROR_MOD_NOT_FOUND:
            return lastLoaderReason.empty() ? "The specified module could not be found."
                                            : lastLoaderReason.c_str();
        case ERROR_PROC_NOT_FOUND:
            return "The specified procedure could not be found.";
        default:
            return nullptr;
    }
}

}  // namespace

HMODULE WINAPI LoadLibrary(LPCSTR lpLibFileName) {
    if (lpLibFileName == nullptr || *lpLibFileName == '\0') return Failed(ERROR_INVALID_PARAMETER, HMODULE{});
    std::string file = ModuleFileName(lpLibFileName);
    // Every symbol is bound at load time, so that a module with a missing
    // dependency fails here and not on its first call; its symbols stay its own.
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = ::dlerror();
        lastLoaderReason = reason != nullptr ? reason : "";
        return Failed(ERROR_MOD_NOT_FOUND, HMODULE{});
    }
    return static_cast<HMODULE>(module);
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    if (hModule == nullptr || lpProcName == nullptr) return Failed(ERROR_INVALID_PARAMETER, FARPROC{});
    void* address = ::dlsym(hModule, lpProcName);
    if (address == nullptr) return Failed(ERROR_PROC_NOT_FOUND, FARPROC{});
    return reinterpret_cast<FARPROC>(address);
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    if (hLibModule == nullptr) return Failed(ERROR_INVALID_PARAMETER, FALSE);
    return ::dlclose(hLibModule) == 0 ? TRUE : FALSE;
}

DWORD WINAPI GetLastError() { return lastError; }

void WINAPI SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

DWORD WINAPI FormatMessage(DWORD dwFlags, LPCVOID /*lpSource*/, DWORD dwMessageId, DWORD /*dwLanguageId*/,
                           LPSTR lpBuffer, DWORD nSize, void* /*Arguments*/) {
    const char* text = (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) != 0 ? SystemText(dwMessageId) : nullptr;
    if (text == nullptr || lpBuffer == nullptr) return 0;
    const std::size_t length = std::strlen(text);
    if (length >= nSize) return 0;
    std::memcpy(lpBuffer, text, length + 1);
    return static_cast<DWORD>(length);
}
