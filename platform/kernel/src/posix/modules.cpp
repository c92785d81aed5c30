// LoadLibrary, GetProcAddress and FreeLibrary over the dynamic loader.
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <strings.h>

#include "last_error.h"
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

template <typename T>
T Failed(DWORD code, T answer) {
    corvane::kernel::SetLastErrorWithReason(code, {});
    return answer;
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
        corvane::kernel::SetLastErrorWithReason(ERROR_MOD_NOT_FOUND, reason != nullptr ? reason : "");
        return HMODULE{};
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
