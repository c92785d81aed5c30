// corvane-declare: the declaration client. Loads an export library by path,
// looks an export up by name and calls it with the arguments given, as the
// electronic tax-declaration client does.
//
//   corvane-declare LIBRARY EXPORT ARG...
//
// Exit status: 0 when the export answered 1, 1 when it answered 0, 2 for a
// usage error, a library that cannot be loaded or an export it lacks.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <windows.h>

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The exports the client knows, with their signatures: the declaration file
// first, the source second.
using ListExport = int(WINAPI*)(LPCSTR lpszOutFile, LPCSTR lpszInFile, int nReserved);
using DbExport = int(WINAPI*)(LPCSTR lpszOutFile, LPCSTR lpszDbFile, LPCSTR lpszStartDate,
                              LPCSTR lpszEndDate);

enum class Signature { kList, kDb };

struct KnownExport {
    const char* name;
    Signature signature;
    const char* arguments;
};

constexpr KnownExport kKnownExports[] = {
    {"ChangXiaoTaxFile", Signature::kList, "OUT_FILE LIST_FILE RESERVED"},
    {"ChangJinTaxFile", Signature::kList, "OUT_FILE LIST_FILE RESERVED"},
    {"ChangXiaoTaxDb", Signature::kDb, "OUT_FILE DB_FILE START_DATE END_DATE"},
};

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: corvane-declare LIBRARY EXPORT ARG...\n"
                 "\n"
                 "Loads the export library LIBRARY (a path), calls its export EXPORT with the\n"
                 "arguments and prints what it answered (1 or 0).\n"
                 "\n"
                 "Exports:\n");
    for (const KnownExport& e : kKnownExports) std::fprintf(out, "  %-17s %s\n", e.name, e.arguments);
    std::fprintf(out,
                 "\n"
                 "RESERVED is a 32-bit integer; the other arguments are texts.\n"
                 "Exit status: 0 when the export answered 1, 1 when it answered 0, 2 for a usage\n"
                 "error, a library that cannot be loaded or a missing export.\n");
}

int UsageError(const char* message, const char* detail) {
    std::fprintf(stderr, "corvane-declare: %s%s\n", message, detail);
    std::fprintf(stderr, "Try 'corvane-declare --help'.\n");
    return kExitUsage;
}

// A 32-bit signed integer in decimal, the whole argument.
bool ParseInt32(std::string_view text, int* value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, *value);
    return ec == std::errc() && end == last && first != last;
}

// Releases the loaded library on every path.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const char* path) : module_(LoadLibrary(path)) {}
    ~LoadedLibrary() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    HMODULE get() const { return module_; }

private:
    HMODULE module_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout);
        return kExitSuccess;
    }
    if (argc < 3) return UsageError("missing LIBRARY or EXPORT", "");
    const char* library = argv[1];
    const char* name = argv[2];
    char** args = argv + 3;
    const int nArgs = argc - 3;

    const KnownExport* known = nullptr;
    for (const KnownExport& e : kKnownExports) {
        if (std::strcmp(e.name, name) == 0) known = &e;
    }
    if (known == nullptr) return UsageError("unknown export: ", name);
    const int nWanted = known->signature == Signature::kList ? 3 : 4;
    if (nArgs != nWanted) {
        std::fprintf(stderr, "corvane-declare: %s takes %d arguments: %s\n", known->name, nWanted,
                     known->arguments);
        return kExitUsage;
    }
    int reserved = 0;
    if (known->signature == Signature::kList && !ParseInt32(args[2], &reserved)) {
        return UsageError("RESERVED is not a 32-bit integer: ", args[2]);
    }

    LoadedLibrary module(library);
    if (module.get() == nullptr) {
        std::fprintf(stderr, "corvane-declare: cannot load %s\n", library);
        return kExitUsage;
    }
    FARPROC proc = GetProcAddress(module.get(), known->name);
    if (proc == nullptr) {
        std::fprintf(stderr, "corvane-declare: %s has no export %s\n", library, known->name);
        return kExitUsage;
    }

    int result = 0;
    if (known->signature == Signature::kList) {
        result = reinterpret_cast<ListExport>(proc)(args[0], args[1], reserved);
    } else {
        result = reinterpret_cast<DbExport>(proc)(args[0], args[1], args[2], args[3]);
    }
    std::printf("%s answered %d\n", known->name, result);
    return result == 1 ? kExitSuccess : kExitFailed;
}
