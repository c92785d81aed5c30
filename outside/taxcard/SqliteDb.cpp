/*
 * Implements the SQLite wrappers. A SqliteDb owns one connection, and a Statement borrows it to
 * prepare, bind and step one statement. A Transaction brackets writes with BEGIN IMMEDIATE and
 * either COMMIT or a rollback on destruction. Every failure goes through SqliteDb::Fail, which
 * throws BookError with SQLite's message. A Statement holds its SqliteDb by reference and must not
 * outlive it.
 */
#include "SqliteDb.h"

#include <sqlite3.h>

namespace taxcard {

// A second process writing the same book waits this long for its lock.
constexpr int kBusyTimeoutMs = 5000;

void SqliteDb::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void Statement::Finalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteDb::SqliteDb(const std::string& path, Mode mode) {
    int flags = SQLITE_OPEN_READONLY;
    if (mode == Mode::kReadWrite) flags = SQLITE_OPEN_READWRITE;
    if (mode == Mode::kReadWriteCreate) flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's per-connection lock, so a connection and its statements must be used
    // by one thread at a time.
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(db);  // closed on every path, also when opening failed
    if (rc != SQLITE_OK) {
        // With no handle there is no connection message, so the text comes from the result code
        // instead.
        throw BookError(std::string("cannot open the file: ") +
                        (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Extended codes do not change SQLITE_ROW or SQLITE_DONE, which Step compares against.
    sqlite3_extended_result_codes(db, 1);
}

void SqliteDb::Exec(const char* sql) {
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail("cannot run statement");
}

Statement SqliteDb::Prepare(std::string_view sql) { return Statement(*this, sql); }

long long SqliteDb::LastInsertRowId() const { return sqlite3_last_insert_rowid(db_.get()); }

void SqliteDb::Fail(const std::string& doing) const {
    throw BookError(doing + ": " + sqlite3_errmsg(db_.get()));
}

Statement::Statement(const SqliteDb& db, std::string_view sql) : db_(db) {
    sqlite3_stmt* statement = nullptr;
    // The length is passed, so the view needs no terminating NUL; only the first statement in sql
    // is compiled.
    const int rc =
        sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    statement_.reset(statement);
    if (rc != SQLITE_OK) db.Fail("cannot prepare statement");
}

Statement& Statement::Bind(int index, long long value) {
    if (sqlite3_bind_int64(statement_.get(), index, value) != SQLITE_OK) db_.Fail("cannot bind value");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end after Bind returns.
    if (sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        db_.Fail("cannot bind value");
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.Fail("cannot read or write the book");
}

void Statement::Run() {
    while (Step()) {
    }
}

long long Statement::Int(int column) const { return sqlite3_column_int64(statement_.get(), column); }

std::string Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
    if (text == nullptr) return {};
    // The byte count is read after the text, as SQLite requires, so embedded NULs are kept.
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column)));
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

Transaction::Transaction(SqliteDb& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    // Calls SQLite directly rather than Exec, so a failed rollback is ignored instead of throwing
    // from the destructor.
    if (!done_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
    db_.Exec("COMMIT");
    // Set only after COMMIT succeeds; if COMMIT throws, the destructor still rolls back.
    done_ = true;
}

}  // namespace taxcard
