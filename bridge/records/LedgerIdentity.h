// What a ledger is, as the records of issues name it: one text per database,
// however its connection string spells it, and without any secret in it.
//
//   SQLite      "SQLite:" and the database file's path with every link and
//               "." or ".." resolved (relative names from the current
//               directory), so that a ledger reached through a linked
//               directory is the same ledger.
//   PostgreSQL  "PostgreSQL:" and the keywords that choose the server, the
//               database and the account, in alphabetical order, with the
//               defaults the client library would use filled in (host from
//               PGHOST, port PGPORT or 5432, user PGUSER or the login name,
//               dbname PGDATABASE or the user); keywords that only tune the
//               connection are left out. The keyword form and the URI form
//               (postgresql://...) are both read.
//   otherwise   "Unread:" and the text as it is, less every password.
//
// Passwords (password, pwd, sslpassword, and a URI's user:password@) are
// never part of an identity.
#pragma once

#include <string>
#include <string_view>

namespace bridge {

// The identity of the ledger that an ADO connection string opens (UTF-8).
std::string LedgerIdentity(std::string_view connectionString);

// The text without any password in it: every password=, pwd= and
// sslpassword= item with its value (quoted or not), and the password of a
// URI's user information. Removing one can bring another together (a quoted
// value that swallowed the next item), so passes repeat until nothing changes:
// the answer holds no password and StripPasswords of it is itself.
std::string StripPasswords(std::string_view text);

}  // namespace bridge
