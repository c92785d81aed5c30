/*
 * Turns an ADO connection string into a text that names the database it reaches. LedgerIdentity
 * first tries ReadIdentity, which walks the ADO items. A leading Provider=PostgreSQL hands the
 * rest of the text to PostgresIdentity, which reads the URI form or else the keyword form, drops
 * passwords and tuning keywords, and fills in defaults from the environment. A Data Source without
 * that provider gives a SQLite path identity. Text that cannot be read falls back to
 * StripPasswords, which repeats StripOnce until a pass changes nothing.
 */
#include "LedgerIdentity.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace bridge {
namespace {

// ASCII only: bytes outside 'A'..'Z', UTF-8 bytes among them, come back unchanged, whatever the
// locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The size check comes first, so std::equal never reads past the end of b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole key is compared ignoring case: "PWD" and "Password" match, "passwords" does not.
bool IsPasswordKeyword(std::string_view key) {
    return EqualsIgnoringCase(key, "password") || EqualsIgnoringCase(key, "pwd") ||
           EqualsIgnoringCase(key, "sslpassword");
}

// ---- ADO connection strings ------------------------------------------------

struct Item {
    std::string key;
    std::string value;
    std::size_t end;  // just past the item's ";" (or the end of the text)
};

// One "key=value" item at pos, as the ADO layer reads it: blanks around key
// and value ignored, a value in double or single quotes (the quote doubled
// inside) may hold a ";".
std::optional<Item> ReadAdoItem(std::string_view text, std::size_t pos) {
    // Both searches start at pos. An item whose ';' comes before any '=' has no value, and the
    // whole read fails: "abc;x=1" from 0 gives equals 5, semicolon 3.
    const std::size_t equals = text.find('=', pos);
    const std::size_t semicolon = text.find(';', pos);
    if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals))
        return std::nullopt;
    Item item;
    // The key keeps its case; callers compare it ignoring case.
    item.key = std::string(Trimmed(text.substr(pos, equals - pos)));
    std::size_t i = equals + 1;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // A quoted value is kept exactly, blanks included, and a doubled quote inside stands for one:
    // 'it''s' reads as it's.
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        const char quote = text[i++];
        for (;;) {
            // An unclosed quote fails the item.
            if (i >= text.size()) return std::nullopt;
            if (text[i] == quote) {
                if (i + 1 < text.size() && text[i + 1] == quote) {
                    item.value += quote;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            item.value += text[i++];
        }
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        // Only blanks may follow the closing quote before ';' or the end: 'a'b fails.
        if (i < text.size() && text[i] != ';') return std::nullopt;
    } else {
        const std::size_t end = text.find(';', i);
        // With no ';' the length is npos, so the rest of the text is taken, trimmed.
        item.value = std::string(Trimmed(text.substr(i, end == std::string_view::npos ? end : end - i)));
        i = end == std::string_view::npos ? text.size() : end;
    }
    // end lies past the ';' so that the next read starts on the next item; at the end of the text
    // it equals the size.
    item.end = i < text.size() ? i + 1 : i;
    return item;
}

// ---- PostgreSQL keywords -----------------------------------------------------

using Keywords = std::map<std::string, std::string>;

// "key = value ..." as the client library reads it: a value in single quotes,
// and a backslash taking the next character literally, inside quotes or not.
std::optional<Keywords> ReadKeywordForm(std::string_view text) {
    Keywords keywords;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i >= text.size()) return keywords;
        const std::size_t start = i;
        while (i < text.size() && text[i] != '=' && !IsBlank(text[i])) ++i;
        std::string key(text.substr(start, i - start));
        while (i < text.size() && IsBlank(text[i])) ++i;
        // A word with no '=' ("host") or an empty key ("=x") fails the whole text.
        if (key.empty() || i >= text.size() || text[i] != '=') return std::nullopt;
        ++i;
        while (i < text.size() && IsBlank(text[i])) ++i;
        std::string value;
        if (i < text.size() && text[i] == '\'') {
            // Inside quotes a backslash takes the next character: 'a\'b' gives a'b.
            for (++i;; ++i) {
                if (i >= text.size()) return std::nullopt;
                if (text[i] == '\\' && i + 1 < text.size()) {
                    value += text[++i];
                } else if (text[i] == '\'') {
                    ++i;
                    break;
                } else {
                    value += text[i];
                }
            }
        } else {
            for (; i < text.size() && !IsBlank(text[i]); ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                value += text[i];
            }
        }
        // Keys are lowercased here and in the URI query, so the filters and defaults in
        // PostgresIdentity match them; a repeated key keeps its last value.
        for (char& c : key) c = Lower(c);
        keywords[key] = std::move(value);
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two hex digits after it: "%41" gives 65, while "%4" or "%zz" fails the whole
        // decode.
        if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0)
            return std::nullopt;
        out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
    }
    return out;
}

// postgresql://[user[:password]@][host][:port][/dbname][?keyword=value&...]
std::optional<Keywords> ReadUriForm(std::string_view text) {
    // Either scheme matches ignoring case; text with neither gives nullopt, which makes the caller
    // try the keyword form.
    for (std::string_view scheme : {"postgresql://", "postgres://"}) {
        if (text.size() < scheme.size() || !EqualsIgnoringCase(text.substr(0, scheme.size()), scheme))
            continue;
        std::string_view rest = text.substr(scheme.size());
        Keywords keywords;
        std::string_view query;
        if (const std::size_t mark = rest.find('?'); mark != std::string_view::npos) {
            query = rest.substr(mark + 1);
            rest = rest.substr(0, mark);
        }
        std::string_view path;
        if (const std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
            path = rest.substr(slash + 1);
            rest = rest.substr(0, slash);
        }
        if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
            std::string_view user = rest.substr(0, at);
            user = user.substr(0, user.find(':'));  // the password is left behind
            const auto decoded = PercentDecoded(user);
            if (!decoded) return std::nullopt;
            if (!decoded->empty()) keywords["user"] = *decoded;
            rest = rest.substr(at + 1);
        }
        // The port follows the last ":" outside an IPv6 address's brackets.
        const std::size_t bracket = rest.rfind(']');
        const std::size_t colon = rest.rfind(':');
        // "[::1]:5433" has bracket 4 and colon 5, so the port is 5433; in "[::1]" the colon lies
        // inside the brackets, so no port is taken. The port is not decoded, and "h:" leaves an
        // empty port that the default later replaces.
        if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
            keywords["port"] = std::string(rest.substr(colon + 1));
            rest = rest.substr(0, colon);
        }
        // The brackets go so that the host reads as the keyword form would give it.
        if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']')
            rest = rest.substr(1, rest.size() - 2);
        const auto host = PercentDecoded(rest);
        const auto dbname = PercentDecoded(path);
        if (!host || !dbname) return std::nullopt;
        if (!host->empty()) keywords["host"] = *host;
        if (!dbname->empty()) keywords["dbname"] = *dbname;
        // Each pair needs an '=' and a non-empty decoded key. Later pairs override earlier ones,
        // including user, host and dbname from the authority.
        while (!query.empty()) {
            const std::size_t amp = query.find('&');
            const std::string_view pair = query.substr(0, amp);
            query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
            const std::size_t equals = pair.find('=');
            if (equals == std::string_view::npos) return std::nullopt;
            auto key = PercentDecoded(pair.substr(0, equals));
            auto value = PercentDecoded(pair.substr(equals + 1));
            if (!key || !value || key->empty()) return std::nullopt;
            for (char& c : *key) c = Lower(c);
            keywords[*key] = *value;
        }
        return keywords;
    }
    return std::nullopt;
}

// An unset variable reads as empty, the same as one set to "".
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Keywords that tune how the connection is made, not which database it reaches.
bool OnlyTunesTheConnection(const std::string& key) {
    static const char* const kTuning[] = {"connect_timeout",
                                          "application_name",
                                          "fallback_application_name",
                                          "keepalives",
                                          "keepalives_idle",
                                          "keepalives_interval",
                                          "keepalives_count",
                                          "tcp_user_timeout",
                                          "client_encoding",
                                          "sslmode",
                                          "sslcompression",
                                          "sslcert",
                                          "sslkey",
                                          "sslrootcert",
                                          "sslcrl",
                                          "sslcrldir",
                                          "sslsni",
                                          "requirepeer",
                                          "gssencmode",
                                          "krbsrvname",
                                          "gsslib",
                                          "channel_binding",
                                          "target_session_attrs",
                                          "load_balance_hosts",
                                          "passfile",
                                          "replication",
                                          "ssl_min_protocol_version",
                                          "ssl_max_protocol_version",
                                          "require_auth",
                                          "gssdelegation",
                                          "sslcertmode"};
    // An exact match against lowercased keys.
    for (const char* tuning : kTuning)
        if (key == tuning) return true;
    return false;
}

// A value as the identity writes it: in single quotes, with \' and \\, when
// it is empty or holds a blank, a quote or a backslash.
std::string Quoted(const std::string& value) {
    // A value is plain when it is non-empty and holds no blank, quote or backslash. Otherwise it
    // is quoted so that ReadKeywordForm reads it back: "" gives '', "my db" gives 'my db', a'b
    // gives 'a\'b'.
    const bool plain = !value.empty() && std::none_of(value.begin(), value.end(), [](char c) {
        return IsBlank(c) || c == '\'' || c == '\\';
    });
    if (plain) return value;
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

std::optional<std::string> PostgresIdentity(std::string_view conninfo) {
    // The URI form is tried on the trimmed text. The keyword form gets the text as it stands,
    // since it skips blanks itself; empty text reads as no keywords, leaving only defaults.
    std::optional<Keywords> read = ReadUriForm(Trimmed(conninfo));
    if (!read) read = ReadKeywordForm(conninfo);
    if (!read) return std::nullopt;
    Keywords keywords;
    // Passwords and tuning keywords go before the defaults are filled, so texts that differ only
    // in them give one identity. Other keywords, known or not, stay.
    for (auto& [key, value] : *read)
        if (!IsPasswordKeyword(key) && !OnlyTunesTheConnection(key)) keywords[key] = value;
    // The client library's defaults, where a keyword is missing or empty.
    const auto fill = [&keywords](const char* key, const std::string& value) {
        // operator[] creates an empty entry for a missing key, and the entry is filled only while
        // empty.
        auto& slot = keywords[key];
        if (slot.empty()) slot = value;
    };
    fill("host", Environment("PGHOST"));
    // hostaddr comes from PGHOSTADDR only when no host was given or found in PGHOST.
    if (keywords["host"].empty() && !Environment("PGHOSTADDR").empty())
        fill("hostaddr", Environment("PGHOSTADDR"));
    fill("port", Environment("PGPORT").empty() ? "5432" : Environment("PGPORT"));
    std::string login = Environment("PGUSER");
    if (login.empty()) login = Environment("USER");
    if (login.empty()) login = Environment("LOGNAME");
    fill("user", login);
    // The user used here is the one already filled in, and it may still be empty.
    fill("dbname", Environment("PGDATABASE").empty() ? keywords["user"] : Environment("PGDATABASE"));
    std::string identity = "PostgreSQL:";
    bool first = true;
    for (const auto& [key, value] : keywords) {
        // Map order is alphabetical. Empty values are left out except host, which always exists
        // after fill: {host "", port 5432, user u, dbname u} gives "PostgreSQL:dbname=u host=''
        // port=5432 user=u".
        if (value.empty() && key != "host") continue;
        identity += (first ? "" : " ") + key + "=" + Quoted(value);
        first = false;
    }
    return identity;
}

std::string SqliteIdentity(const std::string& file) {
    std::error_code failed;
    // weakly_canonical resolves links and dots as far as the path exists. On error it falls back
    // to the absolute path, lexically normalized, and then to the text as given.
    std::filesystem::path path = std::filesystem::weakly_canonical(file, failed);
    if (failed) path = std::filesystem::absolute(file, failed).lexically_normal();
    if (failed) path = file;
    return "SQLite:" + path.string();
}

std::optional<std::string> ReadIdentity(std::string_view text) {
    std::string dataSource;
    bool sawDataSource = false;
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        // Trailing blanks end the walk, and stray ';' are skipped, so ";;Data Source=x; " still
        // reads.
        if (Trimmed(text.substr(pos)).empty()) break;
        if (text[pos] == ';') {
            ++pos;
            continue;
        }
        const auto item = ReadAdoItem(text, pos);
        if (!item) return std::nullopt;
        if (EqualsIgnoringCase(item->key, "Provider")) {
            if (EqualsIgnoringCase(item->value, "PostgreSQL")) {
                // PostgreSQL must be the first item; everything after it goes to PostgresIdentity
                // without ADO parsing. Provider=SQLite may stand anywhere, even twice.
                if (!first) return std::nullopt;
                return PostgresIdentity(text.substr(item->end));
            }
            if (!EqualsIgnoringCase(item->value, "SQLite")) return std::nullopt;
        } else if (EqualsIgnoringCase(item->key, "Data Source")) {
            // A second Data Source, or any other key, leaves the text unread.
            if (sawDataSource) return std::nullopt;
            sawDataSource = true;
            dataSource = item->value;
        } else {
            return std::nullopt;
        }
        first = false;
        pos = item->end;
    }
    // An empty or missing Data Source is not an identity.
    if (dataSource.empty()) return std::nullopt;
    return SqliteIdentity(dataSource);
}

// Where a keyword may begin: at the start, or after a separator of either
// kind of connection string.
bool AtItemStart(std::string_view text, std::size_t at) {
    if (at == 0) return true;
    const char before = text[at - 1];
    // A key must start the text or follow ';', '&', '?' or a blank, so "mypassword=x" is kept.
    return before == ';' || before == '&' || before == '?' || IsBlank(before);
}

// One pass: each password item with its value goes.
std::string StripOnce(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // A URI's user information: "://user:password@" keeps "://user@".
        if (text.substr(i, 3) == "://") {
            // The authority ends at the first '/' or '?' after "://".
            const std::size_t end = text.find_first_of("/?", i + 3);
            const std::string_view authority =
                text.substr(i + 3, end == std::string_view::npos ? end : end - i - 3);
            const std::size_t at = authority.rfind('@');
            const std::size_t colon = authority.find(':');
            // Only a ':' before the last '@' marks a password. "://u:p@h" copies "://u" and moves
            // i to the '@', which the next step copies, giving "://u@h". "://h:5432" has no '@'
            // and stays.
            if (at != std::string_view::npos && colon != std::string_view::npos && colon < at) {
                out += "://";
                out += authority.substr(0, colon);
                i += 3 + at;  // at the "@"
                continue;
            }
        }
        if (AtItemStart(text, i)) {
            std::size_t k = i;
            while (k < text.size() && text[k] != '=' && text[k] != ';' && text[k] != '&' && !IsBlank(text[k]))
                ++k;
            const std::string_view key = text.substr(i, k - i);
            std::size_t equals = k;
            while (equals < text.size() && IsBlank(text[equals])) ++equals;
            // Blanks may stand between the key and its '='.
            if (IsPasswordKeyword(key) && equals < text.size() && text[equals] == '=') {
                std::size_t v = equals + 1;
                while (v < text.size() && (text[v] == ' ' || text[v] == '\t')) ++v;
                if (v < text.size() && (text[v] == '"' || text[v] == '\'')) {
                    const char quote = text[v++];
                    while (v < text.size()) {
                        // In single quotes a backslash skips the next byte, as in the keyword
                        // form, and a doubled quote also stays inside, as in ADO. An unclosed
                        // quote removes everything to the end.
                        if (text[v] == '\\' && quote == '\'' && v + 1 < text.size()) {
                            v += 2;
                        } else if (text[v] == quote && v + 1 < text.size() && text[v + 1] == quote) {
                            v += 2;
                        } else if (text[v] == quote) {
                            ++v;
                            break;
                        } else {
                            ++v;
                        }
                    }
                } else {
                    while (v < text.size() && text[v] != ';' && text[v] != '&' && !IsBlank(text[v])) ++v;
                }
                // The separator after the value is kept: "a=1;password=x;b=2" gives "a=1;;b=2".
                i = v;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

std::string StripPasswords(std::string_view text) {
    std::string current(text);
    for (;;) {
        std::string next = StripOnce(current);
        // StripOnce only removes bytes, so every pass that changes the text shortens it, and the
        // loop ends.
        if (next == current) return current;
        current = std::move(next);
    }
}

std::string LedgerIdentity(std::string_view connectionString) {
    if (auto identity = ReadIdentity(connectionString)) return *identity;
    // Text that names no known database keeps its own spelling, less its passwords, behind the
    // "Unread:" prefix.
    return "Unread:" + StripPasswords(connectionString);
}

}  // namespace bridge
