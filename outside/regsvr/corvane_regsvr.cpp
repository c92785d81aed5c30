// corvane-regsvr [/u] SERVER: registers an in-process server by calling its
// DllRegisterServer (with /u, unregisters it through DllUnregisterServer) and
// prints the result.
//
// Exit status: 0 success, 1 wrong arguments, 2 COM could not be initialised,
// 3 the server could not be loaded, 4 it lacks the entry point, 5 the entry
// point failed.
#include <cstdio>
#include <string>
#include <string_view>

#include "comdef.h"
#include "olectl.h"
#include "windows.h"

namespace {

enum Exit { kSuccess = 0, kArguments = 1, kOle = 2, kLoad = 3, kEntry = 4, kCall = 5 };

bool IsUnregisterFlag(std::string_view arg) {
    return arg == "/u" || arg == "-u" || arg == "/U" || arg == "-U";
}

// The error object the failed call left, if any.
std::string Described() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return {};
    BSTR description = nullptr;
    info->GetDescription(&description);
    info->Release();
    return _bstr_t(description, false).utf8();
}

constexpr const char* kUsage =
    "usage: corvane-regsvr [/u] SERVER\n"
    "Registers the in-process server SERVER (a module path) by calling its DllRegisterServer;\n"
    "with /u, unregisters it through DllUnregisterServer. The registry file is $CORVANE_REGISTRY,\n"
    "else $XDG_CONFIG_HOME/corvane/registry, else ~/.config/corvane/registry.\n"
    "Exit status: 0 success, 1 wrong arguments, 2 COM could not be initialised, 3 the server\n"
    "could not be loaded, 4 it lacks the entry point, 5 the entry point failed.\n";

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    const char* server = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "/?") {
            std::fputs(kUsage, stdout);
            return kSuccess;
        }
        if (IsUnregisterFlag(argv[i])) {
            unregister = true;
        } else if (!server) {
            server = argv[i];
        } else {
            server = nullptr;
            break;
        }
    }
    if (!server || !*server) {
        std::fputs(kUsage, stderr);
        return kArguments;
    }
    // A bare file name means the file in the current directory, not a search.
    std::string path = server;
    if (path.find('/') == std::string::npos) path = "./" + path;

    const char* entryName = unregister ? DLLUNREGISTERSERVER_NAME : DLLREGISTERSERVER_NAME;
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) {
        std::fprintf(stderr, "COM could not be initialised: %s\n", HResultDescription(hr));
        return kOle;
    }
    int status = kSuccess;
    HMODULE module = LoadLibrary(path.c_str());
    if (!module) {
        std::fprintf(stderr, "The module \"%s\" failed to load.\n", server);
        status = kLoad;
    } else {
        auto entry = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(module, entryName));
        if (!entry) {
            std::fprintf(stderr, "The module \"%s\" was loaded but the entry-point %s was not found.\n",
                         server, entryName);
            status = kEntry;
        } else if (FAILED(hr = entry())) {
            std::string detail = Described();
            std::fprintf(
                stderr, "The module \"%s\" was loaded but the call to %s failed with error code 0x%08X: %s\n",
                server, entryName, static_cast<unsigned>(hr),
                detail.empty() ? HResultDescription(hr) : detail.c_str());
            status = kCall;
        } else {
            std::printf("%s in %s succeeded.\n", entryName, server);
        }
        FreeLibrary(module);
    }
    CoUninitialize();
    return status;
}
