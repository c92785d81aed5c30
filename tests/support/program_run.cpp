// What both platforms' RunProgram share.
#include "program_run.h"

namespace corvane::test {

// Splits on '\n' and drops one trailing '\r' per line. A final line end adds no empty line:
// "a\r\n\nb\n" gives "a", "", "b", and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace corvane::test
