// What the records of issues read from outside: a ledger's connection string
// (the identity made of it, the passwords stripped from it) and a record's
// text in the user's registry. Stripping is idempotent and leaves no password
// item; a record that reads back writes out the same text; the identity of a
// PostgreSQL ledger holds none of its password.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "IssueRecords.h"
#include "LedgerIdentity.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string stripped = bridge::StripPasswords(text);
    Check(bridge::StripPasswords(stripped) == stripped);
    Check(stripped.size() <= text.size());

    const std::string identity = bridge::LedgerIdentity(text);
    Check(!identity.empty());
    // A password given as the first keyword of a PostgreSQL ledger is never
    // part of its identity, whatever follows (unless what follows spells the
    // same text as a value of its own, plainly or with escapes).
    const std::string secret = "Zq9#secret";
    if (text.find(secret) == std::string_view::npos && text.find('\\') == std::string_view::npos) {
        const std::string withPassword = "Provider=PostgreSQL;password=" + secret + " " + std::string(text);
        Check(bridge::LedgerIdentity(withPassword).find(secret) == std::string::npos);
    }

    if (const auto record = bridge::ParseIssueRecord(text)) {
        const std::string written = bridge::FormatIssueRecord(*record);
        Check(bridge::ParseIssueRecord(written) == record);
    }
    return 0;
}
