// Texts of this layer: they cross between BSTRs (UTF-16) and the UTF-8 of
// files, registry and programs through the kernel seam's conversions
// (ill-formed input becomes U+FFFD), and names are compared ignoring ASCII case.
#pragma once

#include <string>
#include <string_view>

#include "utf_text.h"

namespace corvane::ole {

using corvane::kernel::Utf16ToUtf8;
using corvane::kernel::Utf8ToUtf16;

// ASCII letters folded to lower case; the rest unchanged (names of members,
// keys and values are compared this way).
char16_t FoldAscii(char16_t c);
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace corvane::ole
