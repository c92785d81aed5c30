// UTF-8 and UTF-16 of this layer: texts cross between BSTRs (UTF-16) and the
// UTF-8 of files, registry and programs. Ill-formed input becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace corvane::ole {

std::u16string Utf8ToUtf16(std::string_view utf8);
// The same into `out`, which has room for utf8.size() units (always enough:
// no sequence gives more units than it has bytes); answers the units written.
std::size_t Utf8ToUtf16(std::string_view utf8, char16_t* out);
std::string Utf16ToUtf8(std::u16string_view utf16);

// ASCII letters folded to lower case; the rest unchanged (names of members,
// keys and values are compared this way).
char16_t FoldAscii(char16_t c);
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace corvane::ole
