// Settings files (ledger.conf): ParseSettings on any bytes either names the
// wrong line or gives settings whose names are non-empty and free of '=' and
// control characters, numbered in order; and written back one a line, with
// each value between quotes, they read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "SettingsFile.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool HasControl(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto settings = corvane::cli::ParseSettings(text, &error);
    if (!settings) {
        Check(error.rfind("line ", 0) == 0);
        return 0;
    }
    std::string written;
    int line = 0;
    for (const corvane::cli::Setting& setting : *settings) {
        Check(!setting.name.empty() && setting.name.find('=') == std::string::npos);
        Check(setting.name.front() != '#' && setting.name.front() != ' ' && setting.name.back() != ' ');
        Check(!HasControl(setting.name) && !HasControl(setting.value));
        Check(setting.line > line);
        line = setting.line;
        written += setting.name + " = \"" + setting.value + "\"\n";
    }
    const auto again = corvane::cli::ParseSettings(written, &error);
    Check(again.has_value() && again->size() == settings->size());
    for (std::size_t i = 0; i < settings->size(); ++i) {
        Check((*again)[i].name == (*settings)[i].name);
        Check((*again)[i].value == (*settings)[i].value);
    }
    return 0;
}
