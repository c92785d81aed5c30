// The embedded provider: a database file opened with SQLite.
#pragma once

#include <memory>
#include <string>

#include "provider_connection.h"

namespace corvane::ado {

// Opens (creating it when missing) the database file and checks that it is
// one. Throws ProviderError with SQLite's message.
std::unique_ptr<ProviderConnection> OpenSqliteConnection(const std::string& file);

}  // namespace corvane::ado
