// NormalizeListDate on every token a list can hold (up to 15 bytes): the
// same date text as the C library's strtoll gives, eight digits whenever
// the token has a 32-bit number, and nothing written past the token.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ListDate.h"
#include "list_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Tokens hold neither white space nor NUL: keep the bytes up to the first such.
    std::string token;
    for (std::size_t i = 0; i < size && token.size() < 15; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\0' || c == ' ' || (c >= '\t' && c <= '\r')) break;
        token.push_back(c);
    }
    char szDate[LIST_TOKEN_SIZE];
    std::memset(szDate, 0x5A, sizeof szDate);
    std::memcpy(szDate, token.data(), token.size());
    szDate[token.size()] = '\0';
    const int n = NormalizeListDate(szDate, static_cast<int>(token.size()));

    const std::string expected = corvane::reference::NormalizeDate(token);
    if (std::string(szDate, static_cast<std::size_t>(n)) != expected || szDate[n] != '\0') std::abort();
    for (int i = n + 1; i < LIST_TOKEN_SIZE; ++i) {
        if (i > static_cast<int>(token.size()) && szDate[i] != 0x5A)
            std::abort();  // untouched past the token
    }
    return 0;
}
