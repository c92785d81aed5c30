/*
 * Parses settings text line by line into name, value and line-number records, and reads such text
 * from a file. ParseSettings does the line work, and ReadSettingsFile adds the file checks and
 * puts the path in front of any error. A missing file counts as an empty settings list, not as an
 * error.
 */
#include "SettingsFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace corvane::cli {
namespace {

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A tab is allowed because Trimmed treats it as a blank, so "\tname = x" is a valid line.
bool HasControl(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) return true;
    }
    return false;
}

}  // namespace

std::optional<std::vector<Setting>> ParseSettings(std::string_view text, std::string* error) {
    std::vector<Setting> settings;
    // Counts every line, comments and blanks included, so "line N" matches the file. Empty text
    // gives an empty list, and a final '\n' adds no extra line.
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The CR is removed before HasControl runs, so CR LF endings pass, but a CR anywhere else
        // in a line is refused.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto Fail = [&](const std::string& why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (HasControl(line)) return Fail("a control character");
        const std::string_view content = Trimmed(line);
        if (content.empty() || content.front() == '#') continue;
        const std::size_t equals = content.find('=');
        if (equals == std::string_view::npos) return Fail("not NAME = VALUE");
        const std::string_view name = Trimmed(content.substr(0, equals));
        std::string_view value = Trimmed(content.substr(equals + 1));
        if (name.empty()) return Fail("no name before '='");
        // Only a value that opens with a quote must close with one. Given name = "a b", the value
        // is a b. A value of just " fails, and one like ab" is kept as written.
        if (!value.empty() && value.front() == '"') {
            if (value.size() < 2 || value.back() != '"') return Fail("a value's quote is not closed");
            value = value.substr(1, value.size() - 2);
        }
        settings.push_back({std::string(name), std::string(value), number});
    }
    return settings;
}

std::optional<std::vector<Setting>> ReadSettingsFile(const std::string& path, std::string* error) {
    std::error_code failed;
    const std::filesystem::file_status status = std::filesystem::status(path, failed);
    // This test comes before the error test so that a missing file gives an empty list rather than
    // an error.
    if (status.type() == std::filesystem::file_type::not_found) return std::vector<Setting>{};
    if (failed) {
        *error = path + ": " + failed.message();
        return std::nullopt;
    }
    if (std::filesystem::is_directory(status)) {
        *error = path + ": is a directory";
        return std::nullopt;
    }
    // Clearing errno means a failed open that sets no errno reads "cannot be opened" instead of a
    // stale reason.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const int why = errno;
        *error = path + ": " + (why != 0 ? std::strerror(why) : "cannot be opened");
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Reaching the end of the file only sets eof; bad() is set by a read failure alone.
    if (file.bad()) {
        *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string parseError;
    auto settings = ParseSettings(text, &parseError);
    if (!settings) *error = path + ": " + parseError;
    return settings;
}

}  // namespace corvane::cli
