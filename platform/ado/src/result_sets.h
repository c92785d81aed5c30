// The two kinds of result a Session hands out: rows held in memory, and rows
// streamed from a statement still running on the connection.
#pragma once

#include <optional>

#include "provider_error.h"
#include "session.h"

namespace corvane::ado {

class BufferedResult final : public ResultSet {
public:
    // `countKnown` is false for rows a forward-only result happens to hold in
    // memory: their count is not told, as for any forward-only result.
    BufferedResult(BufferedRows rows, bool countKnown);

    const std::vector<Column>& Columns() const override { return rows_.columns; }
    bool Next() override;
    const Value& At(std::size_t column) const override { return rows_.values[current_ + column]; }
    std::int64_t RowCount() const override;

private:
    BufferedRows rows_;
    bool countKnown_;
    std::size_t current_ = 0;
    bool started_ = false;
};

// The rows of a static cursor, converted column by column as they are read:
// a value read once per row is converted once; the rest never are.
class StoredResult final : public ResultSet {
public:
    explicit StoredResult(std::unique_ptr<StoredRows> rows);

    const std::vector<Column>& Columns() const override { return rows_->Columns(); }
    bool Next() override;
    const Value& At(std::size_t column) const override;
    std::int64_t RowCount() const override { return static_cast<std::int64_t>(count_); }

private:
    std::unique_ptr<StoredRows> rows_;
    std::size_t count_;
    std::size_t current_ = 0;
    bool started_ = false;
    // The current row's values read so far.
    mutable std::vector<Value> values_;
    mutable std::vector<bool> converted_;
};

class StreamingResult final : public ResultSet {
public:
    StreamingResult(Session& session, std::unique_ptr<RowCursor> cursor);
    ~StreamingResult() override;

    const std::vector<Column>& Columns() const override { return columns_; }
    bool Next() override;
    const Value& At(std::size_t column) const override { return current_[column]; }
    std::int64_t RowCount() const override { return -1; }

    // Called by the session before another statement runs on its connection:
    // the unread rows move into memory and the statement ends. A failure while
    // fetching them is kept and raised by Next after the rows read before it.
    void Detach();

private:
    void EndStatement();

    Session* session_;  // while the statement runs on it
    std::unique_ptr<RowCursor> cursor_;
    std::vector<Column> columns_;
    std::vector<Value> current_;
    std::vector<Value> rest_;  // after Detach: the unread rows
    std::size_t restPosition_ = 0;
    std::optional<ProviderError> failure_;  // after Detach: what stopped the fetch
};

}  // namespace corvane::ado
