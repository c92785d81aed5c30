// UTF-8 and UTF-16, for the platform layers only: texts cross between the
// UTF-16 of the platform's wide functions and BSTRs and the UTF-8 of files,
// the registry, the trace and programs. Ill-formed input becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::kernel {

std::u16string Utf8ToUtf16(std::string_view utf8);
// The same into `out`, which has room for utf8.size() units (always enough:
// no sequence gives more units than it has bytes); answers the units written.
std::size_t Utf8ToUtf16(std::string_view utf8, char16_t* out);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace corvane::kernel
