/*
 * Parses a connection string into a ConnectionTarget item by item; ReadItem splits one
 * keyword=value pair, quoted or bare, and reports where the next item starts. Only Provider and
 * Data Source are accepted, each at most once. A PostgreSQL provider ends parsing and hands the
 * rest of the text on unread. Every refusal throws ProviderError with a message naming the
 * problem.
 */
#include "connection_string.h"

#include <vector>

#include "name_compare.h"
#include "provider_error.h"

namespace corvane::ado {
namespace {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

[[noreturn]] void Refuse(const std::string& why) {
    throw ProviderError(ProviderFailure::ConnectionString, "Invalid connection string: " + why);
}

struct Item {
    std::string key;
    std::string value;
    std::size_t end;  // offset just past the item's ";" (or the end of the text)
};

// Reads one "key=value" item starting at `pos`.
Item ReadItem(std::string_view text, std::size_t pos) {
    std::size_t equals = text.find('=', pos);
    std::size_t semicolon = text.find(';', pos);
    // No "=" before the next ";", or none at all, means the item has no keyword; the message
    // quotes the trimmed item, e.g. "abc" for "abc;x=1".
    if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
        std::string_view item = TrimBlanks(
            text.substr(pos, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - pos));
        Refuse("\"" + std::string(item) + "\" is not of the form keyword=value");
    }
    Item item;
    item.key = std::string(TrimBlanks(text.substr(pos, equals - pos)));
    std::size_t i = equals + 1;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        char quote = text[i++];
        for (;;) {
            if (i >= text.size()) Refuse("the value of " + item.key + " lacks its closing quote");
            if (text[i] == quote) {
                // A doubled quote stands for one quote character: 'it''s' reads as it's.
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
        // Only blanks may follow the closing quote before the ";" or the end.
        if (i < text.size() && text[i] != ';') Refuse("text after the quoted value of " + item.key);
    } else {
        std::size_t end = text.find(';', i);
        item.value = std::string(
            TrimBlanks(text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i)));
        // Without quotes the value runs to the next ";", so it cannot contain one.
        i = end == std::string_view::npos ? text.size() : end;
    }
    // end steps past the ";" itself; at the end of the text it stays at the size.
    item.end = i < text.size() ? i + 1 : i;
    return item;
}

}  // namespace

ConnectionTarget ParseConnectionString(std::string_view text) {
    ConnectionTarget target;
    bool sawProvider = false, sawDataSource = false;
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        // Trailing blanks alone end the loop, so "Data Source=a.db;  " parses.
        if (TrimBlanks(text.substr(pos)).empty()) break;
        if (text[pos] == ';') {  // an empty item
            ++pos;
            continue;
        }
        Item item = ReadItem(text, pos);
        if (EqualNamesIgnoringCase(item.key, "Provider")) {
            if (sawProvider) Refuse("Provider is given twice");
            sawProvider = true;
            if (EqualNamesIgnoringCase(item.value, "SQLite")) {
                target.provider = ProviderKind::SQLite;
            } else if (EqualNamesIgnoringCase(item.value, "PostgreSQL")) {
                // PostgreSQL must be the first item because what follows it is passed on whole;
                // for "Provider=PostgreSQL;host=x" conninfo is "host=x".
                if (!first) Refuse("Provider=PostgreSQL must come first, followed by the server's keywords");
                target.provider = ProviderKind::PostgreSQL;
                target.conninfo = std::string(text.substr(item.end));
                return target;
            } else {
                Refuse("unknown provider \"" + item.value + "\" (known: SQLite, PostgreSQL)");
            }
        } else if (EqualNamesIgnoringCase(item.key, "Data Source")) {
            if (sawDataSource) Refuse("Data Source is given twice");
            sawDataSource = true;
            target.dataSource = item.value;
        } else {
            Refuse("unknown keyword \"" + item.key + "\"");
        }
        first = false;
        pos = item.end;
    }
    // Reached only for SQLite, whether named or taken by default: an empty or absent Data Source
    // is refused.
    if (target.dataSource.empty()) Refuse("Data Source names no database file");
    return target;
}

void AddCredentials(ConnectionTarget& target, const std::string& user, const std::string& password) {
    if (user.empty() && password.empty()) return;
    if (target.provider == ProviderKind::SQLite) {
        // Either a user name or a password alone is enough to refuse here.
        Refuse("SQLite has no user accounts: give no user name or password");
    }
    target.user = user;
    target.password = password;
}

}  // namespace corvane::ado
