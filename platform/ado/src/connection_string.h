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
};

// Reads
//   [Provider=SQLite;]Data Source=FILE          (SQLite is the default provider)
//   Provider=PostgreSQL;KEYWORDS                (everything after the first ";" goes to the server's
//                                                client library as it is)
// Keywords are matched without regard to case and blanks around them; a value
// may be enclosed in double or single quotes (doubling the quote inside) to hold
// a ";". Throws ProviderError (ConnectionString) naming what is wrong.
ConnectionTarget ParseConnectionString(std::string_view text);

}  // namespace corvane::ado
