// A whole conversion from arbitrary bytes, through the same path as the
// export: the list is a file read with CStdioFile, the declaration a file
// written by WriteDeclarationFile. The declaration must be byte for byte
// the one the plain reference implementation writes.
//
// Built three times: with LIST_CONVERSION_PURCHASE for ChangJinTaxFile's
// conversion, with TAX_DB_CONVERSION for the comma text of ChangXiaoTaxDb
// (the invoice dates from "2006" to "20061231"), without for
// ChangXiaoTaxFile's.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ListConversion.h"
#include "TaxDbConversion.h"
#include "list_reference.h"

namespace {

// The list lives in a memory file, reached by path; the declaration is
// replaced in a directory of its own, in memory where /dev/shm exists, so
// that its flush costs nothing. The directory goes when the run ends.
struct MemoryFiles {
    MemoryFiles() {
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/corvane-fuzz-XXXXXX";
            if (::mkdtemp(pattern.data()) != nullptr) {
                dir = pattern;
                break;
            }
        }
        outPath = dir + "/declaration.txt";
    }
    ~MemoryFiles() {
        ::unlink(outPath.c_str());
        ::rmdir(dir.c_str());
    }
    int list = ::memfd_create("corvane-fuzz-list", 0);
    std::string listPath = "/proc/self/fd/" + std::to_string(list);
    std::string dir;
    std::string outPath;
};

std::string ReadAll(int fd) {
    std::string bytes;
    char buf[65536];
    off_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(fd, buf, sizeof buf, offset);
        if (n <= 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
        offset += n;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFiles files;
    if (files.list < 0 || files.dir.empty()) std::abort();
    if (::ftruncate(files.list, 0) != 0 ||
        ::pwrite(files.list, data, size, 0) != static_cast<ssize_t>(size)) {
        std::abort();
    }
    const std::string list(reinterpret_cast<const char*>(data), size);

#if defined(TAX_DB_CONVERSION)
    CTaxDbConversion conversion("2006", "20061231");
    const std::string expected = corvane::reference::TaxDbDeclaration(list, "2006", "20061231");
#elif defined(LIST_CONVERSION_PURCHASE)
    CPurchaseListConversion conversion;
    const std::string expected = corvane::reference::PurchaseDeclaration(list);
#else
    CSalesListConversion conversion;
    const std::string expected = corvane::reference::SalesDeclaration(list);
#endif
    if (!ConvertListFile(files.outPath.c_str(), files.listPath.c_str(), conversion)) std::abort();
    const int out = ::open(files.outPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (out < 0) std::abort();
    const std::string written = ReadAll(out);
    ::close(out);
    if (written != expected) std::abort();
    return 0;
}
