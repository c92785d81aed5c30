// The server provider: a PostgreSQL connection through libpq.
#pragma once

#include <memory>
#include <string>

#include "provider_connection.h"

namespace corvane::ado {

// Connects with the libpq connection keywords (or URI) in `conninfo` and, when
// not empty, the user name and password given apart; texts travel as UTF-8.
// Throws ProviderError with libpq's message.
std::unique_ptr<ProviderConnection> OpenPostgresConnection(const std::string& conninfo,
                                                           const std::string& user,
                                                           const std::string& password);

}  // namespace corvane::ado
