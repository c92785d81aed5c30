// ScanListLine on arbitrary bytes: it never reads or writes out of bounds,
// and it cuts the same nine tokens as the C library's sscanf. The scan of a
// padded line (inside the buffer a list is read into) finds the same tokens
// and reads no further than its slack; so does the scan of the bytes taken
// as many lines in one pass.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ListScan.h"
#include "list_reference.h"

namespace {

// The bytes as many lines (split at LF, a CR before the LF dropped): the scan
// of all lines in one pass finds the rows that the scan of each line finds,
// and takes the bytes up to the last LF.
void ScanAsLines(const std::vector<char>& text, const std::vector<char>& padded) {
    struct Rows : IListLineSink {
        std::vector<std::string> tokens;
        void OnListRow(const LIST_SPANS& spans) override {
            for (int i = 0; i < LIST_TOKEN_COUNT; ++i) tokens.emplace_back(spans.pToken[i], spans.nLength[i]);
        }
    } rows;
    const std::size_t nTaken = ScanPaddedListLines(padded.data(), text.size(), rows);

    std::vector<std::string> expected;
    std::size_t nLine = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        std::size_t n = i - nLine;
        if (n > 0 && text[i - 1] == '\r') --n;
        LIST_ROW row;
        if (ScanListLine(text.data() + nLine, n, row)) {
            for (int t = 0; t < LIST_TOKEN_COUNT; ++t) expected.emplace_back(row.szToken[t], row.nLength[t]);
        }
        nLine = i + 1;
    }
    if (nTaken != nLine || rows.tokens != expected) std::abort();
}

}  // namespace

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
    ScanAsLines(line, padded);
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
