// The connection string of Connection.Open: which provider, and what it opens.
#pragma once

#include <string>
#include <string_view>

namespace corvane::ado {

enum class ProviderKind { SQLite, PostgreSQL };

struct ConnectionTarget {
    ProviderKind provider = ProviderKind::SQLite;
    std::string dataSource;  // SQLite: the database file
    std::string conninfo;    // PostgreSQL: the server's connection keywords, passed on unchanged
    std::string user;        // PostgreSQL: when not empty, the account, over what conninfo says
    std::string password;
};

// Reads
//   [Provider=SQLite;]Data Source=FILE          (SQLite is the default provider)
//   Provider=PostgreSQL;KEYWORDS                (everything after the first ";" goes to the server's
//                                                client library as it is)
// Keywords are matched without regard to case and blanks around them; a value
// may be enclosed in double or single quotes (doubling the quote inside) to hold
// a ";". Throws ProviderError (ConnectionString) naming what is wrong.
ConnectionTarget ParseConnectionString(std::string_view text);

// Adds a user name and password, each when not empty, to a PostgreSQL target
// (they win over the keywords of the connection string). SQLite has no
// accounts: a name or password for it throws ProviderError (ConnectionString).
void AddCredentials(ConnectionTarget& target, const std::string& user, const std::string& password);

}  // namespace corvane::ado
