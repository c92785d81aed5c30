// Text between the databases (UTF-8) and automation (UTF-16 BSTR).
#pragma once

#include <string>
#include <string_view>

#include "oleauto.h"

namespace corvane::ado {

// The UTF-8 form of a BSTR (a null BSTR is the empty text).
std::string Utf8FromBstr(BSTR text);
// A new BSTR for the caller to free; throws std::bad_alloc when out of memory.
BSTR BstrFromUtf8(std::string_view text);
std::u16string WideFromUtf8(std::string_view text);
// Whether every byte of `text` is below 0x80.
bool IsAscii(std::string_view text);

}  // namespace corvane::ado
