#include "sqlite_connection.h"

#include <sqlite3.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "decimal_text.h"
#include "name_compare.h"
#include "provider_error.h"
#include "sqlite_dialect.h"

namespace corvane::ado {
namespace {

// How long a statement waits for another connection's lock on the file before
// it fails: the platform's default command timeout.
constexpr int kBusyTimeoutMilliseconds = 30000;

[[noreturn]] void ThrowDatabaseError(sqlite3* db) {
    throw ProviderError(ProviderFailure::Database, sqlite3_errmsg(db));
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Prepares the first statement of `text` from `offset` on, and moves `offset`
// past it. A text of blanks and comments gives a null handle. The length given
// to SQLite counts the text's terminating NUL, so that SQLite parses the text
// where it is instead of copying it first.
StatementHandle Prepare(sqlite3* db, const std::string& text, std::size_t& offset) {
    sqlite3_stmt* statement = nullptr;
    const char* start = text.c_str() + offset;
    const char* end = nullptr;
    if (sqlite3_prepare_v2(db, start, static_cast<int>(text.size() - offset + 1), &statement, &end) !=
        SQLITE_OK) {
        ThrowDatabaseError(db);
    }
    offset = static_cast<std::size_t>(end - text.c_str());
    return StatementHandle(statement);
}

// A column's kind and, for exact numbers, its declared scale (-1 when none).
struct DeclaredType {
    ColumnKind kind = ColumnKind::Untyped;
    int scale = -1;
};

// Reads the declared type the way SQLite gives columns their affinity, and
// tells apart what SQLite lumps together: exact numbers, dates, truth values.
DeclaredType ReadDeclaredType(const char* declared) {
    if (declared == nullptr || *declared == '\0') return {};
    // Upper case as SQLite folds names: ASCII letters only. The usual type fits
    // the buffer; a longer one is read in a string of its own.
    char buffer[64];
    std::string longer;
    std::size_t length = std::strlen(declared);
    char* folded = buffer;
    if (length > sizeof buffer) {
        longer.resize(length);
        folded = longer.data();
    }
    for (std::size_t i = 0; i < length; ++i) {
        char c = declared[i];
        folded[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string_view type(folded, length);
    auto has = [&](std::string_view part) { return type.find(part) != std::string_view::npos; };
    if (has("INT")) return {has("BIGINT") || has("INT8") ? ColumnKind::BigInteger : ColumnKind::Integer};
    if (has("CHAR") || has("CLOB") || has("TEXT")) return {ColumnKind::Text};
    if (has("REAL") || has("FLOA") || has("DOUB")) return {ColumnKind::Real};
    if (has("BOOL")) return {ColumnKind::Boolean};
    if (has("DATE") || has("TIME")) return {ColumnKind::DateTime};
    if (has("DEC") || has("NUMERIC") || has("MONEY")) {
        // DECIMAL(p,s): the scale is the number after the comma.
        DeclaredType result{ColumnKind::Decimal, -1};
        std::size_t comma = type.find(',');
        if (comma != std::string_view::npos) {
            std::size_t digits = type.find_first_not_of(' ', comma + 1);
            if (digits != std::string_view::npos) {
                int scale = 0;
                auto [end, error] = std::from_chars(type.data() + digits, type.data() + type.size(), scale);
                if (error == std::errc() && scale >= 0 && scale <= 30) result.scale = scale;
            }
        } else if (has("(")) {
            result.scale = 0;  // DECIMAL(p): whole numbers
        }
        return result;
    }
    return {};
}

// Declared types read once per connection and remembered by their text: a
// ledger's statements name the same few types over and over, and comparing a
// remembered text costs a fraction of reading it anew.
class DeclaredTypeMemo {
public:
    DeclaredType Read(const char* declared) {
        if (declared == nullptr || *declared == '\0') return {};
        // FNV-1a over the text, and its length, in one pass.
        std::uint32_t hash = 2166136261u;
        const char* end = declared;
        for (; *end != '\0'; ++end) hash = (hash ^ static_cast<unsigned char>(*end)) * 16777619u;
        const std::string_view text(declared, static_cast<std::size_t>(end - declared));
        Slot& slot = slots_[hash % slots_.size()];
        if (!slot.used || slot.text != text) {
            slot.type = ReadDeclaredType(declared);
            slot.text.assign(text);
            slot.used = true;
        }
        return slot.type;
    }

private:
    struct Slot {
        std::string text;
        DeclaredType type;
        bool used = false;
    };
    std::array<Slot, 32> slots_;
};

// One value as SQLite keeps it: its storage class and the stored number or
// bytes (a view into SQLite's buffer or a stored copy).
struct StoredValue {
    int storage = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view text;
};

[[noreturn]] void ThrowBinaryValue(const std::string& name) {
    throw ProviderError(ProviderFailure::Unsupported,
                        "Column " + name + " holds a binary value, which is not read as a field value.");
}

// The stored value of one column of the current row. The column's value
// object is read directly: the connection is used on one thread at a time, so
// the locking that the sqlite3_column_ calls add is not needed.
StoredValue ReadStored(sqlite3_stmt* statement, int index, const std::string& name) {
    sqlite3_value* cell = sqlite3_column_value(statement, index);
    StoredValue value;
    value.storage = sqlite3_value_type(cell);
    switch (value.storage) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            value.integer = sqlite3_value_int64(cell);
            break;
        case SQLITE_FLOAT:
            value.real = sqlite3_value_double(cell);
            break;
        case SQLITE_TEXT: {
            const unsigned char* text = sqlite3_value_text(cell);
            value.text = std::string_view(reinterpret_cast<const char*>(text),
                                          static_cast<std::size_t>(sqlite3_value_bytes(cell)));
            break;
        }
        default:
            ThrowBinaryValue(name);
    }
    return value;
}

// A stored value as the field value of its column, put into `out`. SQLite
// stores by the value, not by the column, so each value is read as its column
// declares where that loses nothing, and as it is stored otherwise.
void ToValue(const StoredValue& stored, const DeclaredType& declared, Value& out) {
    switch (stored.storage) {
        case SQLITE_INTEGER:
            if (declared.kind == ColumnKind::Decimal) {
                if (std::optional<ScaledNumber> exact = ScaledFromInteger(stored.integer, declared.scale)) {
                    out = *exact;
                } else {
                    out = DecimalFromInteger(stored.integer, declared.scale);
                }
            } else if (declared.kind == ColumnKind::Real) {
                out = static_cast<double>(stored.integer);
            } else if (declared.kind == ColumnKind::Boolean) {
                out = stored.integer != 0;
            } else {
                out = stored.integer;
            }
            return;
        case SQLITE_FLOAT:
            if (declared.kind == ColumnKind::Decimal) {
                if (std::optional<ScaledNumber> exact = ScaledFromDouble(stored.real, declared.scale)) {
                    out = *exact;
                    return;
                }
                if (std::optional<Decimal> exact = DecimalFromDouble(stored.real, declared.scale)) {
                    out = std::move(*exact);
                    return;
                }
            }
            out = stored.real;
            return;
        case SQLITE_TEXT:
            if (declared.kind == ColumnKind::Decimal) {
                if (std::optional<Decimal> exact = ParseDecimal(stored.text)) {
                    out = std::move(*exact);
                    return;
                }
            }
            if (declared.kind == ColumnKind::DateTime) {
                out = DateTime{std::string(stored.text)};
            } else if (std::string* text = std::get_if<std::string>(&out)) {
                text->assign(stored.text);
            } else {
                out.emplace<std::string>(stored.text);
            }
            return;
        default:
            out = std::monostate{};
            return;
    }
}

// The names and declared types of a prepared statement's columns.
void DescribeColumns(sqlite3_stmt* statement, DeclaredTypeMemo& types, std::vector<Column>& columns,
                     std::vector<DeclaredType>& declared) {
    int count = sqlite3_column_count(statement);
    columns.reserve(static_cast<std::size_t>(count));
    declared.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        DeclaredType type = types.Read(sqlite3_column_decltype(statement, i));
        columns.push_back(Column{name != nullptr ? name : "", type.kind});
        declared.push_back(type);
    }
}

// Every row of a statement, stepped through at once and kept compact: numbers
// as SQLite stored them, texts as their bytes in one buffer. Conversion to
// field values waits for a read.
class SqliteStoredRows final : public StoredRows {
public:
    SqliteStoredRows(sqlite3* db, sqlite3_stmt* statement, DeclaredTypeMemo& types) {
        DescribeColumns(statement, types, columns_, declared_);
        std::size_t width = columns_.size();
        cells_.reserve(width * 8);  // an invoice's lines, mostly, without growing
        bytes_.reserve(kFirstTextBytes);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            for (std::size_t i = 0; i < width; ++i) {
                StoredValue value = ReadStored(statement, static_cast<int>(i), columns_[i].name);
                Cell cell{
                    value.storage == SQLITE_FLOAT ? std::bit_cast<std::int64_t>(value.real) : value.integer,
                    bytes_.size(), static_cast<std::uint32_t>(value.text.size()), value.storage};
                if (!value.text.empty()) bytes_.append(value.text);
                cells_.push_back(cell);
            }
            ++rows_;
        }
        if (rc != SQLITE_DONE) ThrowDatabaseError(db);
    }

    const std::vector<Column>& Columns() const override { return columns_; }
    std::size_t RowCount() const override { return rows_; }
    void Read(std::size_t row, std::size_t column, Value& out) const override {
        const Cell& cell = cells_[row * columns_.size() + column];
        StoredValue value{cell.storage, cell.number, std::bit_cast<double>(cell.number),
                          std::string_view(bytes_).substr(cell.offset, cell.length)};
        ToValue(value, declared_[column], out);
    }

private:
    struct Cell {
        std::int64_t number;   // an integer, or a double's bits
        std::uint64_t offset;  // of a text in bytes_
        std::uint32_t length;  // SQLite's texts stay below 2 GB
        int storage;
    };

    std::vector<Column> columns_;
    std::vector<DeclaredType> declared_;
    std::vector<Cell> cells_;  // row after row
    // Enough for the texts of an invoice's lines, mostly, without growing.
    static constexpr std::size_t kFirstTextBytes = 512;
    std::string bytes_;
    std::size_t rows_ = 0;
};

class SqliteCursor final : public RowCursor {
public:
    SqliteCursor(sqlite3* db, StatementHandle statement, DeclaredTypeMemo& types)
        : db_(db), statement_(std::move(statement)) {
        DescribeColumns(statement_.get(), types, columns_, declared_);
        // The statement runs now, so that its failures surface where it is opened.
        hasRow_ = Step();
        pending_ = hasRow_;
    }

    const std::vector<Column>& Columns() const override { return columns_; }

    bool Fetch(std::vector<Value>& row) override {
        if (!pending_) {
            // Never step again after the end or a failure: SQLite would run the statement anew.
            bool more = hasRow_;
            hasRow_ = false;
            if (more) hasRow_ = Step();
        }
        pending_ = false;
        if (!hasRow_) return false;
        row.clear();
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            ToValue(ReadStored(statement_.get(), static_cast<int>(i), columns_[i].name), declared_[i],
                    row.emplace_back());
        }
        return true;
    }

private:
    bool Step() {
        int rc = sqlite3_step(statement_.get());
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        ThrowDatabaseError(db_);
    }

    sqlite3* db_;
    StatementHandle statement_;
    std::vector<Column> columns_;
    std::vector<DeclaredType> declared_;
    bool hasRow_ = false;
    bool pending_ = false;  // the row stepped to at open is not yet fetched
};

// Whether the rest of a statement text from `offset` holds no statement.
bool IsBlankOrCommentOnly(sqlite3* db, const std::string& text, std::size_t offset) {
    if (text.find_first_not_of(" \t\r\n", offset) == std::string::npos) return true;
    return Prepare(db, text, offset) == nullptr;
}

// Whether a statement that returns no rows changes rows: its changes are
// counted as rows affected.
bool ChangesRows(sqlite3_stmt* statement) {
    if (sqlite3_stmt_readonly(statement)) return false;
    std::string_view sql = sqlite3_sql(statement);
    std::size_t start = sql.find_first_not_of(" \t\r\n(");
    if (start == std::string_view::npos) return false;
    std::string_view rest = sql.substr(start);
    for (std::string_view verb : {"INSERT", "UPDATE", "DELETE", "REPLACE", "WITH"}) {
        if (rest.size() >= verb.size() && EqualNamesIgnoringCase(rest.substr(0, verb.size()), verb))
            return true;
    }
    return false;
}

class SqliteConnection final : public ProviderConnection {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection() override { sqlite3_close_v2(db_); }

    std::unique_ptr<RowCursor> StartQuery(std::string_view sql) override {
        return std::make_unique<SqliteCursor>(db_, PrepareOne(sql), types_);
    }

    std::unique_ptr<StoredRows> QueryAll(std::string_view sql) override {
        StatementHandle statement = PrepareOne(sql);
        return std::make_unique<SqliteStoredRows>(db_, statement.get(), types_);
    }

    std::int64_t ExecuteBatch(std::string_view sql, std::unique_ptr<BufferedRows>& lastRows) override {
        std::string text = QuoteIsnullCalls(sql);
        std::size_t offset = 0;
        std::int64_t affected = -1;
        for (;;) {
            StatementHandle statement = Prepare(db_, text, offset);
            if (!statement) break;
            sqlite3_stmt* raw = statement.get();
            if (sqlite3_column_count(raw) > 0) {
                SqliteCursor cursor(db_, std::move(statement), types_);
                lastRows = std::make_unique<BufferedRows>(FetchAll(cursor));
                continue;
            }
            int rc;
            while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) ThrowDatabaseError(db_);
            if (ChangesRows(raw)) affected = (affected < 0 ? 0 : affected) + sqlite3_changes64(db_);
        }
        return affected;
    }

    void Begin() override { Run("BEGIN"); }
    void Commit() override { Run("COMMIT"); }
    void Rollback() override { Run("ROLLBACK"); }
    Transaction TransactionState() override {
        return sqlite3_get_autocommit(db_) == 0 ? Transaction::Open : Transaction::None;
    }

private:
    // The one statement of a recordset's text.
    StatementHandle PrepareOne(std::string_view sql) {
        std::string text = QuoteIsnullCalls(sql);
        std::size_t offset = 0;
        StatementHandle statement = Prepare(db_, text, offset);
        if (!statement) throw ProviderError(ProviderFailure::Database, "The statement text is empty.");
        if (!IsBlankOrCommentOnly(db_, text, offset)) {
            throw ProviderError(ProviderFailure::Unsupported,
                                "A recordset is opened on one statement; the text holds more than one.");
        }
        return statement;
    }

    void Run(const char* command) {
        if (sqlite3_exec(db_, command, nullptr, nullptr, nullptr) != SQLITE_OK) ThrowDatabaseError(db_);
    }

    sqlite3* db_;
    DeclaredTypeMemo types_;
};

}  // namespace

std::unique_ptr<ProviderConnection> OpenSqliteConnection(const std::string& file) {
    sqlite3* db = nullptr;
    // A connection is used on one thread at a time (the apartment of its
    // Connection object), so SQLite need not lock around every call.
    int rc = sqlite3_open_v2(file.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto connection = std::make_unique<SqliteConnection>(db);  // closes db on every path from here
    if (rc != SQLITE_OK) {
        throw ProviderError(
            ProviderFailure::Database,
            std::string(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ": " + file);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    if (RegisterIsnullFunction(db) != SQLITE_OK) ThrowDatabaseError(db);
    // Reading the schema proves that the file is a database.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw ProviderError(ProviderFailure::Database, std::string(sqlite3_errmsg(db)) + ": " + file);
    }
    return connection;
}

}  // namespace corvane::ado
