#include "sqlite_dialect.h"

#include "name_compare.h"

namespace corvane::ado {
namespace {

bool StartsIdentifier(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool ContinuesIdentifier(char c) { return StartsIdentifier(c) || (c >= '0' && c <= '9') || c == '$'; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The offset just past a quoted text or name that opens at `pos` with `open`
// and closes with `close` (a doubled closing quote stands for itself).
std::size_t SkipQuoted(std::string_view sql, std::size_t pos, char close) {
    ++pos;
    while (pos < sql.size()) {
        if (sql[pos] == close) {
            if (close != ']' && pos + 1 < sql.size() && sql[pos + 1] == close) {
                pos += 2;
                continue;
            }
            return pos + 1;
        }
        ++pos;
    }
    return pos;
}

bool MentionsIsnull(std::string_view sql) {
    for (std::size_t i = sql.find_first_of("iI"); i != std::string_view::npos;
         i = sql.find_first_of("iI", i + 1)) {
        if (EqualNamesIgnoringCase(sql.substr(i, 6), "isnull")) return true;
    }
    return false;
}

}  // namespace

std::string QuoteIsnullCalls(std::string_view sql) {
    if (!MentionsIsnull(sql)) return std::string(sql);
    std::string out;
    out.reserve(sql.size() + 8);
    std::size_t copied = 0;  // sql before this offset is in `out`
    std::size_t pos = 0;
    while (pos < sql.size()) {
        char c = sql[pos];
        std::size_t next = pos + 1;
        if (c == '\'' || c == '"' || c == '`') {
            next = SkipQuoted(sql, pos, c);
        } else if (c == '[') {
            next = SkipQuoted(sql, pos, ']');
        } else if (c == '-' && pos + 1 < sql.size() && sql[pos + 1] == '-') {
            next = sql.find('\n', pos);
            next = next == std::string_view::npos ? sql.size() : next;
        } else if (c == '/' && pos + 1 < sql.size() && sql[pos + 1] == '*') {
            next = sql.find("*/", pos + 2);
            next = next == std::string_view::npos ? sql.size() : next + 2;
        } else if (StartsIdentifier(c)) {
            while (next < sql.size() && ContinuesIdentifier(sql[next])) ++next;
            std::string_view word = sql.substr(pos, next - pos);
            if (EqualNamesIgnoringCase(word, "isnull")) {
                std::size_t after = next;
                while (after < sql.size() && IsBlank(sql[after])) ++after;
                if (after < sql.size() && sql[after] == '(') {
                    out.append(sql.substr(copied, pos - copied));
                    out += '"';
                    out += word;
                    out += '"';
                    copied = next;
                }
            }
        } else if (c >= '0' && c <= '9') {
            // A number such as 1e5 or 0x1F: its letters are no identifier.
            while (next < sql.size() && ContinuesIdentifier(sql[next])) ++next;
        }
        pos = next;
    }
    out.append(sql.substr(copied));
    return out;
}

namespace {

void Isnull(sqlite3_context* context, int, sqlite3_value** arguments) {
    sqlite3_result_value(context,
                         sqlite3_value_type(arguments[0]) == SQLITE_NULL ? arguments[1] : arguments[0]);
}

}  // namespace

int RegisterIsnullFunction(sqlite3* db) {
    return sqlite3_create_function_v2(db, "isnull", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &Isnull,
                                      nullptr, nullptr, nullptr);
}

}  // namespace corvane::ado
