// A fresh, empty ledger database for one test, on either provider, removed
// when the test ends.
//
// SQLite databases live in a temporary directory. PostgreSQL databases are
// made in the cluster that CORVANE_TEST_PG names (libpq keywords); without it
// the PostgreSQL cases skip, except where PostgreSQL is required
// (CORVANE_REQUIRE_PG or CI set, as scripts/test.sh does), where they fail.
#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace corvane::test {

enum class Provider { SQLite, PostgreSQL };

// "SQLite" or "PostgreSQL", for test names.
std::string ProviderName(Provider provider);
inline void PrintTo(Provider provider, std::ostream* out) { *out << ProviderName(provider); }

class ScratchDatabase {
public:
    explicit ScratchDatabase(Provider provider);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    Provider provider() const { return provider_; }
    // Empty when the database could not be made; Why() tells the reason.
    const std::string& ConnectionString() const { return connectionString_; }
    const std::string& Why() const { return why_; }
    // The server's own keywords for this database (PostgreSQL only), for
    // talking to the server behind the layer's back.
    const std::string& ServerKeywords() const { return serverKeywords_; }
    // The ledger schema script of this provider.
    std::string SchemaScript() const;

private:
    Provider provider_;
    std::string connectionString_;
    std::string why_;
    std::string directory_;       // SQLite
    std::string databaseName_;    // PostgreSQL
    std::string serverKeywords_;  // PostgreSQL
};

// True when a missing PostgreSQL is a failure, not a reason to skip: the
// test command and continuous integration set CORVANE_REQUIRE_PG (or CI).
bool PostgresRequired();

}  // namespace corvane::test

// In a fixture's SetUp: skips the test (fails it where PostgreSQL is required) when the scratch
// database could not be made.
#define CORVANE_REQUIRE_DATABASE(database)                                     \
    do {                                                                       \
        if ((database).ConnectionString().empty()) {                           \
            if (corvane::test::PostgresRequired()) FAIL() << (database).Why(); \
            GTEST_SKIP() << (database).Why();                                  \
        }                                                                      \
    } while (false)
