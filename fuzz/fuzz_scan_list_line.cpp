// ScanListLine on arbitrary bytes: it never reads or writes out of bounds,
// and it cuts the same nine tokens as the C library's sscanf. The scan of a
// padded line (inside the buffer a list is read into) finds the same tokens
// and reads no further than its slack.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ListScan.h"
#include "list_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that AddressSanitizer sees any read past the line.
    std::vector<char> line(data, data + size);
    LIST_ROW row;
    const bool bRow = ScanListLine(line.data(), line.size(), row) != FALSE;

    std::vector<std::string> expected = corvane::reference::ScanLine(std::string(line.begin(), line.end()));
    if (bRow != !expected.empty()) std::abort();

    // The slack holds bytes that would extend a token if the scan took them for the line's.
    std::vector<char> padded(line);
    padded.resize(size + LIST_LINE_SLACK, 'x');
    LIST_SPANS spans;
    if ((ScanPaddedListLine(padded.data(), size, spans) != FALSE) != bRow) std::abort();
    if (!bRow) return 0;
    for (int i = 0; i < LIST_TOKEN_COUNT; ++i) {
        if (std::string(spans.pToken[i], spans.nLength[i]) != expected[i]) std::abort();
    }
    for (int i = 0; i < LIST_TOKEN_COUNT; ++i) {
        if (row.nLength[i] < 1 || row.nLength[i] > g_nListTokenMax[i]) std::abort();
        if (std::string(row.szToken[i], row.nLength[i]) != expected[i]) std::abort();
        if (row.szToken[i][row.nLength[i]] != '\0') std::abort();
    }
    return 0;
}
