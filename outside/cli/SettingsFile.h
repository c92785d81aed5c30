// A settings file, as the programs read their defaults from one: lines of
// NAME = VALUE, blanks around either part ignored, a VALUE between double
// quotes kept as written inside them; blank lines and lines whose first
// non-blank character is '#' are comments. A line may end in CR LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::cli {

struct Setting {
    std::string name;
    std::string value;
    int line = 0;  // where it was set, from 1
};

// The settings of a file's text in the order given, or nullopt with *error
// "line N: WHY" for the first line that is not a comment, a blank line or a
// setting (no '=', no name, a control character, an unclosed quote).
std::optional<std::vector<Setting>> ParseSettings(std::string_view text, std::string* error);

// The settings of the file at path: none when there is no such file; nullopt
// with *error "PATH: WHY" when it cannot be read or is not a settings file.
std::optional<std::vector<Setting>> ReadSettingsFile(const std::string& path, std::string* error);

}  // namespace corvane::cli
