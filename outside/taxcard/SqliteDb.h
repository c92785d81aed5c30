// A thin RAII layer over SQLite for the tax-card database: a connection and
// prepared statements that are closed on every path, and failures that carry
// SQLite's own message.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace taxcard {

// A database that cannot be opened, read or written.
class BookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement;

class SqliteDb {
public:
    enum class Mode { kReadOnly, kReadWrite, kReadWriteCreate };

    // Throws BookError when the file cannot be opened in that mode.
    SqliteDb(const std::string& path, Mode mode);

    // Runs one or more statements without results.
    void Exec(const char* sql);
    Statement Prepare(std::string_view sql);
    long long LastInsertRowId() const;
    // Throws BookError with what SQLite says, prefixed by what was being done.
    [[noreturn]] void Fail(const std::string& doing) const;

    sqlite3* handle() const { return db_.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Closer> db_;
};

class Statement {
public:
    Statement(const SqliteDb& db, std::string_view sql);

    Statement& Bind(int index, long long value);
    Statement& Bind(int index, std::string_view text);
    // Next row: true while there is one. Throws BookError on failure.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();

    long long Int(int column) const;
    // The column as text; empty for Null.
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    const SqliteDb& db_;
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

// Commits at Commit(); rolls back when left without it.
class Transaction {
public:
    // IMMEDIATE: takes the write lock at once, so two writers never both
    // read the same last number.
    explicit Transaction(SqliteDb& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    SqliteDb& db_;
    bool done_ = false;
};

}  // namespace taxcard
