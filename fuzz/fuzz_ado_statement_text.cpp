// The SQLite provider's rewriting of isnull calls in a statement text (the
// ledger's statements, as any client hands them over). For any text:
// - the result differs from the text only by double quotes added in pairs
//   around the name isnull (in any case): with every quoted "isnull" written
//   bare again, both read the same;
// - rewriting the result changes nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "name_compare.h"
#include "sqlite_dialect.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The text with every "isnull" in double quotes (the name in any case)
// written without its quotes, from left to right.
std::string Unquoted(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '"' && i + 8 <= text.size() && text[i + 7] == '"' &&
            corvane::ado::EqualNamesIgnoringCase(text.substr(i + 1, 6), "isnull")) {
            out.append(text.substr(i + 1, 6));
            i += 8;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    const std::string out = corvane::ado::QuoteIsnullCalls(sql);
    Check(out.size() >= sql.size() && (out.size() - sql.size()) % 2 == 0);
    Check(Unquoted(out) == Unquoted(sql));
    Check(corvane::ado::QuoteIsnullCalls(out) == out);
    return 0;
}
