// Connection strings of Connection.Open, as the ledger application (or any
// client) hands them over: any text either reads as a target or is refused
// with the connection-string failure, never anything else; a PostgreSQL
// target passes on the rest of the text as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "connection_string.h"
#include "provider_error.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        corvane::ado::ConnectionTarget target = corvane::ado::ParseConnectionString(text);
        if (target.provider == corvane::ado::ProviderKind::PostgreSQL) {
            Check(text.ends_with(target.conninfo));
            corvane::ado::AddCredentials(target, "user", "secret");
            Check(target.user == "user" && target.password == "secret");
        } else {
            Check(!target.dataSource.empty());
        }
    } catch (const corvane::ado::ProviderError& error) {
        Check(error.failure() == corvane::ado::ProviderFailure::ConnectionString);
    }
    return 0;
}
