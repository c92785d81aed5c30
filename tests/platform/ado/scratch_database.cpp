/*
 * Makes and removes the throwaway databases the provider tests run on. For SQLite the constructor
 * makes a unique temporary directory and points the connection string at a ledger.db inside it.
 * For PostgreSQL it creates a database, named from the process id and a counter, on the cluster
 * given by CORVANE_TEST_PG, and connects to that. Any failure leaves the connection string empty
 * and puts the reason in why_. The destructor removes what was made, relying on directory_ and
 * databaseName_ being set only once that step has succeeded.
 */
#include "scratch_database.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_env.h"

namespace corvane::test {
namespace {

// Runs one command on the cluster's maintenance database; answers libpq's
// message on failure, empty on success.
std::string RunOnCluster(const std::string& keywords, const std::string& command) {
    // PQconnectdb returns a connection object even when connecting fails, so PQfinish below runs
    // on both paths.
    PGconn* conn = PQconnectdb(keywords.c_str());
    std::string failure;
    if (PQstatus(conn) != CONNECTION_OK) {
        failure = PQerrorMessage(conn);
    } else {
        PGresult* result = PQexec(conn, command.c_str());
        // Only PGRES_COMMAND_OK counts as success, which fits commands such as CREATE and DROP
        // DATABASE that return no rows.
        if (PQresultStatus(result) != PGRES_COMMAND_OK) failure = PQerrorMessage(conn);
        PQclear(result);
    }
    PQfinish(conn);
    return failure;
}

// Numbers the databases made in this process, so two scratch databases made at once get different
// names.
std::atomic<int> databaseCounter{0};

}  // namespace

std::string ProviderName(Provider provider) { return provider == Provider::SQLite ? "SQLite" : "PostgreSQL"; }

namespace {

// An unset or empty variable, "false" or "0" means off; any other value means on.
bool FlagSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' && std::string(value) != "false" && std::string(value) != "0";
}

}  // namespace

bool PostgresRequired() { return FlagSet("CORVANE_REQUIRE_PG") || FlagSet("CI"); }

ScratchDatabase::ScratchDatabase(Provider provider) : provider_(provider) {
    if (provider == Provider::SQLite) {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-ado-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            why_ = "cannot make a temporary directory";
            return;
        }
        directory_ = pattern;
        connectionString_ = "Provider=SQLite;Data Source=" + directory_ + "/ledger.db";
        return;
    }
    const char* cluster = std::getenv("CORVANE_TEST_PG");
    if (cluster == nullptr || *cluster == '\0') {
        why_ = "CORVANE_TEST_PG is not set: no PostgreSQL server for the tests (scripts/test.sh starts one)";
        return;
    }
    // The process id separates test processes that share one cluster, and the counter separates
    // objects within one process.
    databaseName_ = "corvane_ado_" + std::to_string(getpid()) + "_" + std::to_string(databaseCounter++);
    std::string failure = RunOnCluster(cluster, "CREATE DATABASE " + databaseName_);
    if (!failure.empty()) {
        why_ = "cannot make a PostgreSQL database: " + failure;
        // Cleared so that the destructor does not drop a database that was never made.
        databaseName_.clear();
        return;
    }
    serverKeywords_ = std::string(cluster) + " dbname=" + databaseName_;
    connectionString_ = "Provider=PostgreSQL;" + serverKeywords_;
}

ScratchDatabase::~ScratchDatabase() {
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    if (!databaseName_.empty()) {
        // WITH (FORCE) drops the database even while a connection to it is still open; any failure
        // message is ignored.
        RunOnCluster(std::getenv("CORVANE_TEST_PG"),
                     "DROP DATABASE IF EXISTS " + databaseName_ + " WITH (FORCE)");
    }
}

std::string ScratchDatabase::SchemaScript() const {
    std::string file = provider_ == Provider::SQLite ? "sqlite.sql" : "postgresql.sql";
    // The script is read from the schema directory under SourceDir(); if it cannot be opened, the
    // test is marked failed and an empty script is returned.
    std::ifstream in(SourceDir() + "/outside/ledger/schema/" + file);
    if (!in) ADD_FAILURE() << "cannot read the schema script " << file;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace corvane::test
