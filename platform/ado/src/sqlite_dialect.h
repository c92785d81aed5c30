// What SQLite needs to run the ledger's statements as they are written.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace corvane::ado {

// SQLite reads ISNULL as the postfix operator ("x ISNULL"), so the call
// "isnull(a, b)" is a syntax error to it before the function is ever looked
// up. The function name is quoted ("isnull"(a, b)), which SQLite resolves to
// the function registered below; calls are told apart from the operator by the
// "(" that follows. Texts in quotes and comments are left alone, and a
// statement without such a call comes back unchanged.
std::string QuoteIsnullCalls(std::string_view sql);

// Registers isnull(a, b): a unless it is Null, else b. Answers an SQLite
// result code.
int RegisterIsnullFunction(sqlite3* db);

}  // namespace corvane::ado
