// The registry file on arbitrary bytes: read it through the registry
// functions, and when a change is accepted, the file written must read back
// with the change in it (what is written is what the reader accepts).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "winreg.h"

namespace {

const std::string& RegistryFile() {
    static const std::string path = [] {
        std::string file = "/tmp/corvane-fuzz-registry-" + std::to_string(::getpid());
        ::setenv("CORVANE_REGISTRY", file.c_str(), 1);
        return file;
    }();
    return path;
}

// Reads every value of key and its subkeys, a few levels down.
void Walk(HKEY key, int depth) {
    char name[512], data[512];
    for (DWORD i = 0;; ++i) {
        DWORD chars = sizeof name, size = sizeof data, type = 0;
        if (RegEnumValueA(key, i, name, &chars, nullptr, &type, reinterpret_cast<LPBYTE>(data), &size) ==
            ERROR_NO_MORE_ITEMS)
            break;
        if (i > 64) break;
    }
    if (depth > 4) return;
    for (DWORD i = 0; i < 64; ++i) {
        DWORD chars = sizeof name;
        if (RegEnumKeyExA(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY child = nullptr;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
            Walk(child, depth + 1);
            RegCloseKey(child);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& file = RegistryFile();
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) std::abort();
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    Walk(HKEY_CLASSES_ROOT, 0);
    const char value[] = "fuzz \"value\"\n\\";
    if (RegSetValueA(HKEY_CLASSES_ROOT, "Fuzz\\Key", REG_SZ, value, 0) == ERROR_SUCCESS) {
        HKEY key = nullptr;
        char back[64];
        DWORD length = sizeof back;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "Fuzz\\Key", 0, KEY_READ, &key) != ERROR_SUCCESS ||
            RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(back), &length) !=
                ERROR_SUCCESS ||
            std::strcmp(back, value) != 0)
            std::abort();
        RegCloseKey(key);
        Walk(HKEY_CLASSES_ROOT, 0);
    }
    std::remove(file.c_str());
    std::remove((file + ".lock").c_str());
    return 0;
}
