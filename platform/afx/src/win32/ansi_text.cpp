#include "ansi_text.h"

#include <windows.h>

namespace {

constexpr UINT kAnsiCodePage = 936;

}  // namespace

std::wstring AfxWideFromAnsi(const char* lpsz) {
    if (lpsz == nullptr || *lpsz == '\0') return std::wstring();
    // Invalid bytes become replacement characters (no MB_ERR_INVALID_CHARS).
    const int n = ::MultiByteToWideChar(kAnsiCodePage, 0, lpsz, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(kAnsiCodePage, 0, lpsz, -1, text.data(), n);
    text.resize(static_cast<std::size_t>(n - 1));  // without the terminating NUL
    return text;
}
