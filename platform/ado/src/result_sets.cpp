/*
 * Implements the three kinds of ResultSet. BufferedResult walks a flat vector of values, one
 * column-count wide step per row. StoredResult reads from StoredRows and converts each value only
 * when At first asks for it, caching the converted values for the current row. StreamingResult
 * fetches from a RowCursor while it is registered as its session's active stream. Once Detach
 * drains the unread rows into memory, Next serves them from there and then raises any fetch
 * failure it kept.
 */
#include "result_sets.h"

#include <utility>

namespace corvane::ado {

BufferedResult::BufferedResult(BufferedRows rows, bool countKnown)
    : rows_(std::move(rows)), countKnown_(countKnown) {}

bool BufferedResult::Next() {
    std::size_t width = rows_.columns.size();
    // Without columns, no row can be told apart from the next, so the result reports no rows.
    if (width == 0) return false;
    if (!started_) {
        started_ = true;
    } else if (current_ < rows_.values.size()) {
        // The first call stays at offset 0, and each later call moves one row width on. For
        // example, with width 3 and 6 values, Next answers true at offsets 0 and 3, then false at
        // 6, and it stays false on every further call.
        current_ += width;
    }
    return current_ < rows_.values.size();
}

std::int64_t BufferedResult::RowCount() const {
    if (!countKnown_) return -1;
    std::size_t width = rows_.columns.size();
    // For example, 6 values at width 3 give 2 rows; a result made with countKnown false gives -1.
    return width == 0 ? 0 : static_cast<std::int64_t>(rows_.values.size() / width);
}

StoredResult::StoredResult(std::unique_ptr<StoredRows> rows)
    : rows_(std::move(rows)),
      count_(rows_->Columns().empty() ? 0 : rows_->RowCount()),
      values_(rows_->Columns().size()),
      converted_(rows_->Columns().size()) {}

bool StoredResult::Next() {
    if (!started_) {
        started_ = true;
    } else if (current_ < count_) {
        ++current_;
        // Moving to another row marks every cached value as stale, so At reads each one again.
        converted_.assign(converted_.size(), false);
    }
    return current_ < count_;
}

const Value& StoredResult::At(std::size_t column) const {
    // Only the first read of a column on a row converts the value; later reads of it return the
    // cached value.
    if (!converted_[column]) {
        rows_->Read(current_, column, values_[column]);
        converted_[column] = true;
    }
    return values_[column];
}

StreamingResult::StreamingResult(Session& session, std::unique_ptr<RowCursor> cursor)
    : session_(&session), cursor_(std::move(cursor)), columns_(cursor_->Columns()) {
    // Registering here lets the session call Detach before it runs another statement on the same
    // connection.
    session_->activeStream_ = this;
}

StreamingResult::~StreamingResult() { EndStatement(); }

void StreamingResult::EndStatement() {
    // Resetting the cursor ends the statement. The session's pointer is cleared only while it
    // still points here, and session_ is cleared so that no later call reaches the session.
    cursor_.reset();
    if (session_ != nullptr && session_->activeStream_ == this) session_->activeStream_ = nullptr;
    session_ = nullptr;
}

bool StreamingResult::Next() {
    if (cursor_) {
        bool more = false;
        try {
            more = cursor_->Fetch(current_);
        } catch (...) {
            // A failed fetch ends the statement before rethrowing, so the connection is free for
            // the next statement.
            EndStatement();
            throw;
        }
        // Reaching the end also ends the statement and unregisters this result from the session.
        if (!more) EndStatement();
        return more;
    }
    std::size_t width = columns_.size();
    // After Detach, each call moves the next width values out of rest_ into the current row.
    if (width != 0 && restPosition_ + width <= rest_.size()) {
        current_.assign(std::make_move_iterator(rest_.begin() + restPosition_),
                        std::make_move_iterator(rest_.begin() + restPosition_ + width));
        restPosition_ += width;
        return true;
    }
    // The failure is raised once, after every row fetched before it has been read; after that,
    // Next answers false.
    if (failure_) {
        ProviderError failure = *failure_;
        failure_.reset();
        throw failure;
    }
    return false;
}

void StreamingResult::Detach() {
    if (!cursor_) return;
    std::vector<Value> row;
    try {
        // One row vector is reused for every fetch, and its values are moved into rest_ one after
        // another.
        while (cursor_->Fetch(row)) {
            for (Value& value : row) rest_.push_back(std::move(value));
        }
    } catch (const ProviderError& error) {
        failure_ = error;
    }
    EndStatement();
}

}  // namespace corvane::ado
