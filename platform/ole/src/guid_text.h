// GUID text inside the layer: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <string>
#include <string_view>

#include "guiddef.h"

namespace corvane::ole {

std::u16string GuidToText(const GUID& guid);
std::string GuidToUtf8(const GUID& guid);
bool GuidFromText(std::u16string_view text, GUID& out);
bool GuidFromUtf8(std::string_view text, GUID& out);

}  // namespace corvane::ole
