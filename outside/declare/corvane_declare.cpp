// corvane-declare: the declaration client. Loads an export library by path,
// looks an export up by name and calls it with the arguments given, as the
// electronic tax-declaration client does.
//
//   corvane-declare [OPTIONS] LIBRARY EXPORT ARG...
//
// Exit status: the table of every corvane program (CommandLine.h): 0 when the
// export answered 1, 1 when it answered 0, 2 for a usage error, 3 when the
// library cannot be loaded, 4 when it lacks the export.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <corvane/errors.h>
#include <windows.h>

#include "CommandLine.h"

namespace {

namespace cli = corvane::cli;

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

std::string ExportsText() {
    std::string text = "Exports and their arguments:\n";
    for (const KnownExport& e : kKnownExports) {
        text += "  ";
        text += e.name;
        text.append(19 - std::strlen(e.name), ' ');
        text += e.arguments;
        text += '\n';
    }
    return text +
           "RESERVED is a 32-bit integer (a negative one needs no \"--\"); the other\n"
           "arguments are texts. An OUT_FILE of - writes the declaration to standard\n"
           "output (through a scratch file, which is then removed). When LIBRARY cannot be\n"
           "loaded, the loader's reason is shown.\n";
}

// The loader's reason for the last module this thread could not load.
std::string LoadFailure() { return corvane::kernel::SystemErrorText(GetLastError()); }

// A 32-bit signed integer in decimal, the whole argument.
bool ParseInt32(std::string_view text, int* value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, *value);
    return ec == std::errc() && end == last && first != last;
}

// A directory of its own under the system's scratch directory, removed with
// everything in it on every path.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::error_code failed;
        const std::filesystem::path base = std::filesystem::temp_directory_path(failed);
        if (failed) return;
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const std::filesystem::path candidate = base / ("corvane-declare-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate, failed) && !failed) path_ = candidate;
        }
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    // Empty when no directory could be made.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Copies the file to standard output; false when it cannot be read.
bool CopyToStandardOutput(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        std::fwrite(buffer, 1, static_cast<std::size_t>(in.gcount()), stdout);
        if (std::ferror(stdout)) break;
    }
    return !in.bad();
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
    const std::string exports = ExportsText();
    const cli::Program program{"corvane-declare",
                               "[OPTIONS] LIBRARY EXPORT ARG...",
                               "Loads the export library LIBRARY (a path), calls its export EXPORT with the\n"
                               "arguments ARG and prints what it answered (1 or 0).\n",
                               {},
                               exports};
    int status = cli::kExitSuccess;
    const auto arguments = cli::Parse(program, argc, argv, &status);
    if (!arguments) return cli::Finish(program, status);
    const std::vector<std::string>& words = arguments->operands;
    if (words.size() < 2) return cli::UsageError(program, "missing LIBRARY or EXPORT");
    const std::string& library = words[0];
    const std::string& name = words[1];
    const std::size_t nArgs = words.size() - 2;

    const KnownExport* known = nullptr;
    for (const KnownExport& e : kKnownExports) {
        if (name == e.name) known = &e;
    }
    if (known == nullptr) return cli::UsageError(program, "unknown export: " + name);
    const std::size_t nWanted = known->signature == Signature::kList ? 3 : 4;
    if (nArgs != nWanted) {
        return cli::UsageError(program, std::string(known->name) + " takes " + std::to_string(nWanted) +
                                            " arguments: " + known->arguments);
    }
    int reserved = 0;
    if (known->signature == Signature::kList && !ParseInt32(words[4], &reserved)) {
        return cli::UsageError(program, "RESERVED is not a 32-bit integer: " + words[4]);
    }

    LoadedLibrary module(library.c_str());
    if (module.get() == nullptr) {
        return cli::Fail(program, cli::kExitUnreachable, "cannot load " + library + ": " + LoadFailure());
    }
    FARPROC proc = GetProcAddress(module.get(), known->name);
    if (proc == nullptr) {
        return cli::Fail(program, cli::kExitNoEntry, library + " has no export " + known->name);
    }

    // "-": the export writes a scratch file, which then goes to standard output.
    const bool toStandardOutput = words[2] == "-";
    std::optional<ScratchDirectory> scratch;
    std::string outFile = words[2];
    if (toStandardOutput) {
        scratch.emplace();
        if (scratch->path().empty())
            return cli::Fail(program, cli::kExitRefused,
                             "cannot make a scratch directory for the declaration");
        outFile = (scratch->path() / "declaration.txt").string();
    }
    int result = 0;
    if (known->signature == Signature::kList) {
        result = reinterpret_cast<ListExport>(proc)(outFile.c_str(), words[3].c_str(), reserved);
    } else {
        result = reinterpret_cast<DbExport>(proc)(outFile.c_str(), words[3].c_str(), words[4].c_str(),
                                                  words[5].c_str());
    }
    if (toStandardOutput) {
        // The declaration alone is on standard output; the answer goes to stderr.
        if (result == 1 && !CopyToStandardOutput(outFile))
            return cli::Fail(program, cli::kExitRefused, "cannot read the declaration back from " + outFile);
        std::fprintf(stderr, "%s answered %d\n", known->name, result);
    } else {
        std::printf("%s answered %d\n", known->name, result);
    }
    return cli::Finish(program, result == 1 ? cli::kExitSuccess : cli::kExitRefused);
}
