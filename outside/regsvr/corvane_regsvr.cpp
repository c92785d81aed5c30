// corvane-regsvr [-u] SERVER: registers an in-process server by calling its
// DllRegisterServer (with -u or /u, unregisters it through
// DllUnregisterServer) and prints the result.
//
// Exit status: the table of every corvane program (CommandLine.h): 0 done,
// 1 the entry point failed, 2 usage error, 3 COM cannot start or the server
// cannot be loaded, 4 it lacks the entry point.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"

#include "comdef.h"
#include "olectl.h"
#include "windows.h"
#include <corvane/hresult.h>
#include <corvane/selfreg.h>

namespace {

namespace cli = corvane::cli;

// The error object the failed call left, if any.
std::string Described() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return {};
    BSTR description = nullptr;
    info->GetDescription(&description);
    info->Release();
    return _bstr_t(description, false).utf8();
}

constexpr cli::Option kOptions[] = {
    {"unregister", 'u', "", "unregister: call DllUnregisterServer (also written /u)"},
};

constexpr cli::Program kProgram{
    "corvane-regsvr", "[-u] SERVER",
    "Registers the in-process server SERVER (a module path; a bare file name means\n"
    "the file in the current directory) by calling its DllRegisterServer.\n",
    kOptions,
    "The registry file is $CORVANE_REGISTRY, else $XDG_CONFIG_HOME/corvane/registry,\n"
    "else ~/.config/corvane/registry.\n"};

}  // namespace

int main(int argc, char** argv) {
    int status = cli::kExitSuccess;
    const auto arguments = cli::Parse(kProgram, argc, argv, &status);
    if (!arguments) return cli::Finish(kProgram, status);
    // The platform's own spelling of the switch, /u, is an operand here.
    bool unregister = arguments->Has("unregister");
    std::vector<std::string> servers;
    for (const std::string& word : arguments->operands) {
        if (word == "/u" || word == "/U")
            unregister = true;
        else
            servers.push_back(word);
    }
    if (servers.size() != 1 || servers[0].empty())
        return cli::UsageError(kProgram, servers.empty() ? "missing SERVER" : "one SERVER at a time");
    const char* server = servers[0].c_str();
    // A bare file name means the file in the current directory, not a search.
    std::string path = server;
    if (path.find('/') == std::string::npos) path = "./" + path;

    const char* entryName = unregister ? DLLUNREGISTERSERVER_NAME : DLLREGISTERSERVER_NAME;
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) {
        return cli::Fail(kProgram, cli::kExitUnreachable,
                         std::string("COM could not be initialised: ") + HResultDescription(hr));
    }
    HMODULE module = LoadLibrary(path.c_str());
    if (!module) {
        std::fprintf(stderr, "corvane-regsvr: The module \"%s\" failed to load.\n", server);
        status = cli::kExitUnreachable;
    } else {
        auto entry = reinterpret_cast<LPFNREGISTERSERVER>(GetProcAddress(module, entryName));
        if (!entry) {
            std::fprintf(
                stderr,
                "corvane-regsvr: The module \"%s\" was loaded but the entry-point %s was not found.\n",
                server, entryName);
            status = cli::kExitNoEntry;
        } else if (FAILED(hr = entry())) {
            std::string detail = Described();
            std::fprintf(stderr,
                         "corvane-regsvr: The module \"%s\" was loaded but the call to %s failed with error "
                         "code 0x%08X: %s\n",
                         server, entryName, static_cast<unsigned>(hr),
                         detail.empty() ? HResultDescription(hr) : detail.c_str());
            status = cli::kExitRefused;
        } else {
            std::printf("%s in %s succeeded.\n", entryName, server);
        }
        FreeLibrary(module);
    }
    CoUninitialize();
    return cli::Finish(kProgram, status);
}
