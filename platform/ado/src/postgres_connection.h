// The server provider: a PostgreSQL connection through libpq.
#pragma once

#include <memory>
#include <string>

#include "provider_connection.h"

namespace corvane::ado {

// Connects with the libpq connection keywords (or URI) in `conninfo`; texts
// travel as UTF-8. Throws ProviderError with libpq's message.
std::unique_ptr<ProviderConnection> OpenPostgresConnection(const std::string& conninfo);

}  // namespace corvane::ado
