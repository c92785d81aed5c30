// DATE and its text, without the process locale: "YYYY-MM-DD[ HH:MM:SS]".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "wtypes.h"

namespace corvane::ole {

std::optional<DATE> DateFromText(std::string_view text);
// nullopt for a DATE outside the years 100 to 9999 (or not finite).
std::optional<std::string> DateToText(DATE date);

}  // namespace corvane::ole
