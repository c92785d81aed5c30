// An open connection as the automation objects use it, on either provider.
//
// A connection runs one statement at a time. A forward-only result streams its
// rows from the database while it is read; when another statement is to run on
// the same connection first, the rows it has not yet read are fetched into
// memory, so that it stays readable and the connection is free again. Static
// results are always in memory and know their row count.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "provider_connection.h"

namespace corvane::ado {

class StreamingResult;

// Rows of a statement with a current row.
class ResultSet {
public:
    virtual ~ResultSet() = default;
    virtual const std::vector<Column>& Columns() const = 0;
    // Moves to the next row, the first one on the first call; false once past
    // the last. Throws ProviderError when the database fails while streaming.
    virtual bool Next() = 0;
    // A value of the current row (only after Next answered true).
    virtual const Value& At(std::size_t column) const = 0;
    // The number of rows, or -1 when it is not known before the end (forward-only).
    virtual std::int64_t RowCount() const = 0;
};

struct ExecuteResult {
    std::int64_t rowsAffected = -1;
    std::unique_ptr<ResultSet> rows;  // of the last statement that returned rows; else null
};

class Session {
public:
    explicit Session(std::unique_ptr<ProviderConnection> provider);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens the rows of one statement. Throws ProviderError.
    std::unique_ptr<ResultSet> Query(std::string_view sql, CursorKind cursor);
    // Runs the statements of `sql`; rows a statement returns come back
    // forward-only. Throws ProviderError.
    ExecuteResult Execute(std::string_view sql);

    // Transactions: one at a time; commit and roll back need one begun.
    // Throws ProviderError.
    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();

private:
    friend class StreamingResult;
    // Fetches the unread rows of the streaming result, if any, into memory.
    void SettleActiveStream();
    void RequireTransaction();
    static void RefuseEmbeddedNul(std::string_view sql);

    std::unique_ptr<ProviderConnection> provider_;
    StreamingResult* activeStream_ = nullptr;
};

// Opens a connection from a connection string (see connection_string.h) and,
// when not empty, a user name and password (a PostgreSQL server's account;
// SQLite has none). Throws ProviderError.
std::unique_ptr<Session> OpenSession(std::string_view connectionString, const std::string& user = {},
                                     const std::string& password = {});

}  // namespace corvane::ado
