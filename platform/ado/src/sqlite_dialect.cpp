#include "sqlite_dialect.h"

#include "name_compare.h"

namespace corvane::ado {
namespace {

// What a character can be in a statement text, looked up by its byte.
enum CharClass : unsigned char {
    kStartsIdentifier = 1,     // a letter, "_", or a byte of a character beyond ASCII
    kContinuesIdentifier = 2,  // a digit or "$" (after the start)
    kDigit = 4,
    kMayOpen = 8,  // a quote, "[", or the first character of a comment
};

struct CharClasses {
    unsigned char of[256] = {};
    constexpr CharClasses() {
        for (int c = 0; c < 256; ++c) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80) {
                of[c] = kStartsIdentifier;
            }
        }
        for (int c = '0'; c <= '9'; ++c) of[c] = kContinuesIdentifier | kDigit;
        of[static_cast<unsigned char>('$')] = kContinuesIdentifier;
        for (char c : {'\'', '"', '`', '[', '-', '/'}) of[static_cast<unsigned char>(c)] = kMayOpen;
    }
};

constexpr CharClasses kClasses;

unsigned char ClassOf(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }

bool ContinuesIdentifier(char c) { return (ClassOf(c) & (kStartsIdentifier | kContinuesIdentifier)) != 0; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

constexpr std::string_view kIsnull = "isnull";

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
    for (std::size_t i = 0; i + kIsnull.size() <= sql.size(); ++i) {
        if ((sql[i] == 'i' || sql[i] == 'I') &&
            EqualNamesIgnoringCase(sql.substr(i, kIsnull.size()), kIsnull)) {
            return true;
        }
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
        unsigned char kind = ClassOf(c);
        std::size_t next = pos + 1;
        if (kind == 0) {
            // Blanks, operators and punctuation: nothing to skip over.
        } else if (kind & kStartsIdentifier) {
            while (next < sql.size() && ContinuesIdentifier(sql[next])) ++next;
            std::string_view word = sql.substr(pos, next - pos);
            if (word.size() == kIsnull.size() && EqualNamesIgnoringCase(word, kIsnull)) {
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
        } else if (kind & kDigit) {
            // A number such as 1e5 or 0x1F: its letters are no identifier.
            while (next < sql.size() && ContinuesIdentifier(sql[next])) ++next;
        } else if (c == '\'' || c == '"' || c == '`') {
            next = SkipQuoted(sql, pos, c);
        } else if (c == '[') {
            next = SkipQuoted(sql, pos, ']');
        } else if (c == '-' && pos + 1 < sql.size() && sql[pos + 1] == '-') {
            next = sql.find('\n', pos);
            next = next == std::string_view::npos ? sql.size() : next;
        } else if (c == '/' && pos + 1 < sql.size() && sql[pos + 1] == '*') {
            next = sql.find("*/", pos + 2);
            next = next == std::string_view::npos ? sql.size() : next + 2;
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
