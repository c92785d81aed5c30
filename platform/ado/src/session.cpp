/*
 * Wraps a ProviderConnection so that only one statement runs on it at a time. Query, Execute and
 * the transaction methods each report the statement through NotifyStatement and then settle the
 * active stream before they use the provider. Settling fetches the unread rows of any streaming
 * result into memory. Query returns a StoredResult for static cursors and a StreamingResult
 * otherwise; the StreamingResult registers itself as activeStream_ until its statement ends.
 * Execute returns the number of rows affected together with the last row-returning statement's
 * rows, buffered without a known count. OpenSession parses the connection string, adds the
 * credentials, and opens the matching provider.
 */
#include "session.h"

#include "connection_string.h"
#include "postgres_connection.h"
#include "provider_error.h"
#include "result_sets.h"
#include "sqlite_connection.h"
#include "statement_hook_notify.h"

namespace corvane::ado {

// The platform's own words for the two misuses of transactions.
constexpr const char* kNoTransactionMessage = "No transaction is active.";
constexpr const char* kTransactionActiveMessage = "Only one transaction can be active on this session.";

Session::Session(std::unique_ptr<ProviderConnection> provider) : provider_(std::move(provider)) {}

Session::~Session() {
    // A streaming result that outlives the session first gets its unread rows and stops pointing
    // at the session. This must happen before the provider, which its cursor reads from, is
    // destroyed.
    SettleActiveStream();
    provider_.reset();
}

void Session::RequireTransaction() {
    // Whether a transaction is open comes from the provider each time; the session does not track
    // it itself.
    if (provider_->TransactionState() == ProviderConnection::Transaction::None) {
        throw ProviderError(ProviderFailure::NoTransaction, kNoTransactionMessage);
    }
}

// Statement texts reach the databases as C strings: a NUL inside one would
// silently cut it short.
void Session::RefuseEmbeddedNul(std::string_view sql) {
    // A NUL anywhere in the text is refused, even when it is the last byte.
    if (sql.find('\0') != std::string_view::npos) {
        throw ProviderError(ProviderFailure::Unsupported, "The statement text holds a NUL character.");
    }
}

void Session::SettleActiveStream() {
    if (activeStream_ != nullptr) activeStream_->Detach();
}

std::unique_ptr<ResultSet> Session::Query(std::string_view sql, CursorKind cursor) {
    // The statement is reported before it is checked, so a text later refused for a NUL is still
    // reported. The stream is settled only after the check and before the provider runs the new
    // text.
    NotifyStatement(StatementKind::Query, sql);
    RefuseEmbeddedNul(sql);
    SettleActiveStream();
    // A static cursor gets every row in memory with a known count. Any other cursor streams, and
    // the StreamingResult registers itself as the active stream.
    if (cursor == CursorKind::Static) return std::make_unique<StoredResult>(provider_->QueryAll(sql));
    return std::make_unique<StreamingResult>(*this, provider_->StartQuery(sql));
}

ExecuteResult Session::Execute(std::string_view sql) {
    NotifyStatement(StatementKind::Execute, sql);
    RefuseEmbeddedNul(sql);
    SettleActiveStream();
    ExecuteResult result;
    std::unique_ptr<BufferedRows> rows;
    result.rowsAffected = provider_->ExecuteBatch(sql, rows);
    // Passing false means the buffered rows report a count of -1, the same as any forward-only
    // result.
    if (rows) result.rows = std::make_unique<BufferedResult>(std::move(*rows), false);
    return result;
}

void Session::BeginTransaction() {
    NotifyStatement(StatementKind::BeginTrans, {});
    // The stream is settled before the state check, so a pending stream is detached even when the
    // begin is then refused because a transaction is already open.
    SettleActiveStream();
    if (provider_->TransactionState() == ProviderConnection::Transaction::Open) {
        throw ProviderError(ProviderFailure::TransactionActive, kTransactionActiveMessage);
    }
    provider_->Begin();
}

void Session::CommitTransaction() {
    NotifyStatement(StatementKind::CommitTrans, {});
    SettleActiveStream();
    // Without an open transaction, both commit and roll back raise NoTransaction before reaching
    // the provider.
    RequireTransaction();
    provider_->Commit();
}

void Session::RollbackTransaction() {
    NotifyStatement(StatementKind::RollbackTrans, {});
    SettleActiveStream();
    RequireTransaction();
    provider_->Rollback();
}

std::unique_ptr<Session> OpenSession(std::string_view connectionString, const std::string& user,
                                     const std::string& password) {
    ConnectionTarget target = ParseConnectionString(connectionString);
    // The credentials are added whatever the provider is, but the SQLite branch uses only the data
    // source, so they have no effect there.
    AddCredentials(target, user, password);
    std::unique_ptr<ProviderConnection> provider;
    switch (target.provider) {
        case ProviderKind::SQLite:
            provider = OpenSqliteConnection(target.dataSource);
            break;
        case ProviderKind::PostgreSQL:
            provider = OpenPostgresConnection(target.conninfo, target.user, target.password);
            break;
    }
    return std::make_unique<Session>(std::move(provider));
}

}  // namespace corvane::ado
