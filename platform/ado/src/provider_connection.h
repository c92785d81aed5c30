// What each database provider implements: one open connection to its database,
// statements run on it, and the rows of a statement read one at a time.
// Everything the providers share (the statement hook, one streaming statement
// per connection, static cursors, transaction checks) is in Session.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "values.h"

namespace corvane::ado {

enum class CursorKind {
    ForwardOnly,  // rows streamed from the database as they are read
    Static,       // every row fetched at open; the row count is known
};

// A statement in progress at the provider. Destroying it ends the statement
// and leaves the connection ready for the next one.
class RowCursor {
public:
    virtual ~RowCursor() = default;
    virtual const std::vector<Column>& Columns() const = 0;
    // Replaces `row` by the next row, one value per column; false when there
    // is no further row. Throws ProviderError.
    virtual bool Fetch(std::vector<Value>& row) = 0;
};

// Every row of a statement, kept as the database delivered them (a static
// cursor): a value is converted only when it is read, so that columns never
// read cost nothing beyond what the database itself did.
class StoredRows {
public:
    virtual ~StoredRows() = default;
    virtual const std::vector<Column>& Columns() const = 0;
    virtual std::size_t RowCount() const = 0;
    // Puts the value at `row` and `column` (both in range) into `out`, reusing
    // what `out` holds where it can (a text's buffer).
    virtual void Read(std::size_t row, std::size_t column, Value& out) const = 0;
};

// The rows a batch of statements produced, all in memory.
struct BufferedRows {
    std::vector<Column> columns;
    std::vector<Value> values;  // row after row, columns.size() values each
};

// Drains a cursor into memory.
BufferedRows FetchAll(RowCursor& cursor);

class ProviderConnection {
public:
    virtual ~ProviderConnection() = default;

    // Starts one statement whose rows are read forward only, as they come.
    // Throws ProviderError.
    virtual std::unique_ptr<RowCursor> StartQuery(std::string_view sql) = 0;
    // Runs one statement and keeps all of its rows (a static cursor). Throws
    // ProviderError, also for a value that could not be read later.
    virtual std::unique_ptr<StoredRows> QueryAll(std::string_view sql) = 0;

    // Runs every statement of `sql` in order, stopping at the first failure.
    // Answers the rows changed by the statements that return no rows (-1 when
    // none of them could have changed rows), and puts into `lastRows` the rows
    // of the last statement that returned rows (nothing when none did).
    virtual std::int64_t ExecuteBatch(std::string_view sql, std::unique_ptr<BufferedRows>& lastRows) = 0;

    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;

    // Whether the database has a transaction open on this connection. Unknown
    // when the connection to a server is broken: begin, commit and roll back
    // then go to the database and report its error.
    enum class Transaction { None, Open, Unknown };
    virtual Transaction TransactionState() = 0;
};

}  // namespace corvane::ado
