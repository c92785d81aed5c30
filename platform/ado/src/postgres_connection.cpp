#include "postgres_connection.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "decimal_text.h"
#include "provider_error.h"

namespace corvane::ado {
namespace {

// Type identifiers of the server's built-in types (fixed by the server).
enum : Oid {
    kBoolOid = 16,
    kInt8Oid = 20,
    kInt2Oid = 21,
    kInt4Oid = 23,
    kOidOid = 26,
    kFloat4Oid = 700,
    kFloat8Oid = 701,
    kDateOid = 1082,
    kTimestampOid = 1114,
    kNumericOid = 1700,
};

ColumnKind KindOf(Oid type) {
    switch (type) {
        case kInt2Oid:
        case kInt4Oid:
            return ColumnKind::Integer;
        case kInt8Oid:
        case kOidOid:
            return ColumnKind::BigInteger;
        case kNumericOid:
            return ColumnKind::Decimal;
        case kFloat4Oid:
        case kFloat8Oid:
            return ColumnKind::Real;
        case kBoolOid:
            return ColumnKind::Boolean;
        case kDateOid:
        case kTimestampOid:
            return ColumnKind::DateTime;
        default:
            return ColumnKind::Text;  // every other type in its text form
    }
}

// libpq's messages may run over several lines with tabs; one line reads
// better at the end of a user's message.
std::string OneLine(const char* message) {
    std::string text;
    bool blank = false;
    for (const char* p = message; *p != '\0'; ++p) {
        if (*p == '\n' || *p == '\t' || *p == '\r' || *p == ' ') {
            blank = true;
            continue;
        }
        if (blank && !text.empty()) text += ' ';
        blank = false;
        text += *p;
    }
    return text;
}

// What libpq says about the connection: its first line, without the
// severity the server put before its own message. A lost connection reads
// "FATAL:  terminating connection due to administrator command" and then
// libpq's own words on the closed socket, which add nothing.
std::string ConnectionMessage(PGconn* conn) {
    std::string_view text = PQerrorMessage(conn);
    text = text.substr(0, text.find('\n'));
    for (std::string_view severity : {"ERROR:", "FATAL:", "PANIC:"}) {
        if (text.substr(0, severity.size()) == severity) text.remove_prefix(severity.size());
    }
    return OneLine(std::string(text).c_str());
}

// The server's message for a failed result: its primary text when the server
// sent one, else what libpq says about the connection.
[[noreturn]] void ThrowDatabaseError(PGconn* conn, const PGresult* result) {
    const char* primary = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = primary != nullptr ? OneLine(primary) : ConnectionMessage(conn);
    if (message.empty()) message = "The server gave no reason for the failure.";
    throw ProviderError(ProviderFailure::Database, message);
}

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using ResultHandle = std::unique_ptr<PGresult, ResultDeleter>;

// Reads the remaining results of the statement running on `conn`, so that the
// connection is free for the next one. COPY is not carried out: it is ended.
void Drain(PGconn* conn) {
    while (PGresult* raw = PQgetResult(conn)) {
        ResultHandle result(raw);
        ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_COPY_IN) {
            PQputCopyEnd(conn, "COPY is not supported through this connection");
        } else if (status == PGRES_COPY_OUT) {
            char* buffer = nullptr;
            while (PQgetCopyData(conn, &buffer, 0) > 0) PQfreemem(buffer);
        } else if (status == PGRES_COPY_BOTH) {
            break;  // replication: not a state a ledger connection gets into
        }
    }
}

// A text without a semicolon is one statement: the server's grammar separates
// statements only there. Such a text goes in the simple protocol, one message
// that the server parses, plans and runs at once; the extended protocol (parse,
// bind, describe, execute) takes the server more steps and is kept for
// the texts it is needed for: with a semicolon anywhere, even in a literal, the
// server itself refuses a second statement before anything runs.
bool IsOneStatement(const std::string& sql) { return sql.find(';') == std::string::npos; }

// Sends a recordset's text; libpq's call returns 0 when it could not send.
int SendOneStatement(PGconn* conn, const std::string& sql) {
    if (IsOneStatement(sql)) return PQsendQuery(conn, sql.c_str());
    return PQsendQueryParams(conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
}

bool IsFailure(ExecStatusType status) {
    return status != PGRES_TUPLES_OK && status != PGRES_SINGLE_TUPLE && status != PGRES_COMMAND_OK &&
           status != PGRES_EMPTY_QUERY;
}

std::vector<Column> ColumnsOf(const PGresult* result) {
    std::vector<Column> columns;
    int count = PQnfields(result);
    columns.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) columns.push_back(Column{PQfname(result, i), KindOf(PQftype(result, i))});
    return columns;
}

Value ReadValue(const PGresult* result, int row, int column, ColumnKind kind) {
    if (PQgetisnull(result, row, column)) return std::monostate{};
    const char* text = PQgetvalue(result, row, column);
    std::size_t length = static_cast<std::size_t>(PQgetlength(result, row, column));
    const char* end = text + length;
    switch (kind) {
        case ColumnKind::Integer:
        case ColumnKind::BigInteger: {
            std::int64_t value = 0;
            if (std::from_chars(text, end, value).ptr == end) return value;
            break;  // an oid beyond 63 bits: keep its text
        }
        case ColumnKind::Decimal: {
            if (std::optional<Decimal> exact = ParseDecimal(std::string_view(text, length))) return *exact;
            double special = 0;  // NaN and the infinities have no digits to keep
            if (std::from_chars(text, end, special).ptr == end) return special;
            break;
        }
        case ColumnKind::Real: {
            double value = 0;
            if (std::from_chars(text, end, value).ptr == end) return value;
            break;
        }
        case ColumnKind::Boolean:
            return std::strcmp(text, "t") == 0;
        case ColumnKind::DateTime:
            return DateTime{std::string(text, length)};
        default:
            break;
    }
    return std::string(text, length);
}

void ReadRow(const PGresult* result, int row, const std::vector<Column>& columns,
             std::vector<Value>& values) {
    values.clear();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        values.push_back(ReadValue(result, row, static_cast<int>(i), columns[i].kind));
    }
}

// The rows of a whole result, one after the other.
class WholeResultCursor final : public RowCursor {
public:
    explicit WholeResultCursor(ResultHandle result)
        : result_(std::move(result)), columns_(ColumnsOf(result_.get())) {}
    const std::vector<Column>& Columns() const override { return columns_; }
    bool Fetch(std::vector<Value>& row) override {
        if (next_ >= PQntuples(result_.get())) return false;
        ReadRow(result_.get(), next_++, columns_, row);
        return true;
    }

private:
    ResultHandle result_;
    std::vector<Column> columns_;
    int next_ = 0;
};

// The whole result of a static cursor, kept as libpq delivered it; values are
// read from it when asked for.
class StoredResultRows final : public StoredRows {
public:
    explicit StoredResultRows(ResultHandle result)
        : result_(std::move(result)),
          columns_(ColumnsOf(result_.get())),
          rows_(static_cast<std::size_t>(PQntuples(result_.get()))) {}
    const std::vector<Column>& Columns() const override { return columns_; }
    std::size_t RowCount() const override { return rows_; }
    void Read(std::size_t row, std::size_t column, Value& out) const override {
        out =
            ReadValue(result_.get(), static_cast<int>(row), static_cast<int>(column), columns_[column].kind);
    }

private:
    ResultHandle result_;
    std::vector<Column> columns_;
    std::size_t rows_;
};

// A forward-only cursor: rows arrive one by one (libpq's single-row mode)
// while they are read.
class StreamCursor final : public RowCursor {
public:
    StreamCursor(PGconn* conn, const std::string& sql) : conn_(conn) {
        if (!SendOneStatement(conn_, sql)) ThrowDatabaseError(conn_, nullptr);
        running_ = true;
        PQsetSingleRowMode(conn_);
        // The first result tells the columns, or the statement's failure.
        ResultHandle first = NextResult();
        columns_ = ColumnsOf(first.get());
        if (PQresultStatus(first.get()) == PGRES_SINGLE_TUPLE) {
            pending_ = std::move(first);
        } else {
            Finish();
        }
    }

    ~StreamCursor() override {
        if (running_) Drain(conn_);
    }

    const std::vector<Column>& Columns() const override { return columns_; }

    bool Fetch(std::vector<Value>& row) override {
        ResultHandle result = std::move(pending_);
        if (!result) {
            if (!running_) return false;
            result = NextResult();
            if (PQresultStatus(result.get()) != PGRES_SINGLE_TUPLE) {
                Finish();
                return false;
            }
        }
        ReadRow(result.get(), 0, columns_, row);
        return true;
    }

private:
    // The next result of the running statement; a failure ends the statement
    // and is thrown.
    ResultHandle NextResult() {
        ResultHandle result(PQgetResult(conn_));
        if (!result) {
            running_ = false;
            throw ProviderError(ProviderFailure::Database, ConnectionMessage(conn_));
        }
        if (IsFailure(PQresultStatus(result.get()))) {
            Finish();
            ThrowDatabaseError(conn_, result.get());
        }
        return result;
    }

    void Finish() {
        if (running_) Drain(conn_);
        running_ = false;
    }

    PGconn* conn_;
    std::vector<Column> columns_;
    ResultHandle pending_;  // the first row, read at open
    bool running_ = false;
};

class PostgresConnection final : public ProviderConnection {
public:
    explicit PostgresConnection(PGconn* conn) : conn_(conn) {}
    ~PostgresConnection() override { PQfinish(conn_); }

    std::unique_ptr<RowCursor> StartQuery(std::string_view sql) override {
        return std::make_unique<StreamCursor>(conn_, std::string(sql));
    }

    std::unique_ptr<StoredRows> QueryAll(std::string_view sql) override {
        std::string text(sql);
        ResultHandle result(IsOneStatement(text) ? PQexec(conn_, text.c_str())
                                                 : PQexecParams(conn_, text.c_str(), 0, nullptr, nullptr,
                                                                nullptr, nullptr, 0));
        if (!result || IsFailure(PQresultStatus(result.get()))) ThrowDatabaseError(conn_, result.get());
        return std::make_unique<StoredResultRows>(std::move(result));
    }

    std::int64_t ExecuteBatch(std::string_view sql, std::unique_ptr<BufferedRows>& lastRows) override {
        std::string text(sql);
        if (!PQsendQuery(conn_, text.c_str())) ThrowDatabaseError(conn_, nullptr);
        std::int64_t affected = -1;
        ResultHandle failure;
        bool unsupported = false;
        // Every result is read, also after a failure, to leave the connection free.
        while (PGresult* raw = PQgetResult(conn_)) {
            ResultHandle result(raw);
            ExecStatusType status = PQresultStatus(raw);
            if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
                unsupported = true;
                Drain(conn_);
                break;
            }
            if (failure) continue;
            if (IsFailure(status)) {
                failure = std::move(result);
            } else if (status == PGRES_TUPLES_OK) {
                WholeResultCursor rows(std::move(result));
                lastRows = std::make_unique<BufferedRows>(FetchAll(rows));
            } else if (status == PGRES_COMMAND_OK && *PQcmdTuples(raw) != '\0') {
                affected = (affected < 0 ? 0 : affected) + std::atoll(PQcmdTuples(raw));
            }
        }
        if (failure) ThrowDatabaseError(conn_, failure.get());
        if (unsupported)
            throw ProviderError(ProviderFailure::Unsupported,
                                "COPY is not supported through this connection.");
        return affected;
    }

    void Begin() override { Run("BEGIN"); }

    void Commit() override {
        // A transaction in which a statement failed cannot commit: the server
        // rolls it back and says so only in the command's tag, not as an error.
        bool failed = PQtransactionStatus(conn_) == PQTRANS_INERROR;
        ResultHandle result = Run("COMMIT");
        if (failed || std::strcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0) {
            throw ProviderError(
                ProviderFailure::Database,
                "The transaction was rolled back, not committed: a statement in it had failed.");
        }
    }

    void Rollback() override { Run("ROLLBACK"); }

    Transaction TransactionState() override {
        switch (PQtransactionStatus(conn_)) {
            case PQTRANS_IDLE:
                return Transaction::None;
            case PQTRANS_INTRANS:
            case PQTRANS_INERROR:
                return Transaction::Open;
            default:
                return Transaction::Unknown;
        }
    }

private:
    ResultHandle Run(const char* command) {
        ResultHandle result(PQexec(conn_, command));
        if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            ThrowDatabaseError(conn_, result.get());
        return result;
    }

    PGconn* conn_;
};

void IgnoreNotice(void*, const char*) {}

}  // namespace

std::unique_ptr<ProviderConnection> OpenPostgresConnection(const std::string& conninfo,
                                                           const std::string& user,
                                                           const std::string& password) {
    // The keywords (or URI) ride in as "dbname", which libpq expands; the
    // account given apart comes after them and so wins.
    std::vector<const char*> keywords{"dbname"}, values{conninfo.c_str()};
    if (!user.empty()) {
        keywords.push_back("user");
        values.push_back(user.c_str());
    }
    if (!password.empty()) {
        keywords.push_back("password");
        values.push_back(password.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keywords.data(), values.data(), /*expand_dbname=*/1);
    if (conn == nullptr) throw ProviderError(ProviderFailure::Database, "Out of memory while connecting.");
    auto connection = std::make_unique<PostgresConnection>(conn);  // closes conn on every path from here
    if (PQstatus(conn) != CONNECTION_OK) ThrowDatabaseError(conn, nullptr);
    // Notices (such as warnings) are not errors; libpq would print them on stderr.
    PQsetNoticeProcessor(conn, &IgnoreNotice, nullptr);
    if (PQsetClientEncoding(conn, "UTF8") != 0) ThrowDatabaseError(conn, nullptr);
    return connection;
}

}  // namespace corvane::ado
