/*
 * Keeps the state of one open result: its rows, a column-name lookup, the cursor type and whether
 * a row is current. Open and Close bump a generation counter so that Field objects made earlier
 * can tell they belong to a closed or replaced open. Every reader other than CurrentValueOrNull
 * calls RequireOpen first.
 */
#include "recordset_core.h"

#include "automation_errors.h"
#include "connection_core.h"

namespace corvane::ado {

void RecordsetCore::Open(std::shared_ptr<ConnectionCore> connection, std::unique_ptr<ResultSet> rows,
                         CursorTypeEnum cursor) {
    // The lookup and the first row are obtained before any member changes, so a throw here leaves
    // the previous state in place.
    ColumnLookup names(rows->Columns());
    bool hasRow = rows->Next();
    ++generation_;
    connection_ = std::move(connection);
    rows_ = std::move(rows);
    names_ = std::move(names);
    cursorType_ = cursor;
    hasRow_ = hasRow;
    empty_ = !hasRow;
}

void RecordsetCore::Close() {
    // Closing a closed recordset does nothing and does not bump the generation.
    if (!rows_) return;
    ++generation_;
    rows_.reset();
    names_ = ColumnLookup();
    connection_.reset();
    hasRow_ = false;
}

void RecordsetCore::RequireOpen() const {
    if (!rows_) ThrowAdoError(adErrObjectClosed);
}

bool RecordsetCore::AtBOF() const {
    RequireOpen();
    return empty_;
}

bool RecordsetCore::AtEOF() const {
    RequireOpen();
    return !hasRow_;
}

std::int64_t RecordsetCore::RecordCount() const {
    RequireOpen();
    return rows_->RowCount();
}

void RecordsetCore::MoveNext() {
    RequireOpen();
    if (!hasRow_) ThrowAdoError(adErrNoCurrentRecord);
    hasRow_ = false;  // stays past the end if the database fails while streaming
    hasRow_ = rows_->Next();
}

const std::vector<Column>& RecordsetCore::Columns() const {
    RequireOpen();
    return rows_->Columns();
}

int RecordsetCore::FindColumn(std::u16string_view name) const {
    RequireOpen();
    return names_.Find(name);
}

const Value& RecordsetCore::CurrentValue(std::size_t column) const {
    RequireOpen();
    if (!hasRow_) ThrowAdoError(adErrNoCurrentRecord);
    return rows_->At(column);
}

const Value* RecordsetCore::CurrentValueOrNull(std::size_t column) const {
    return rows_ && hasRow_ ? &rows_->At(column) : nullptr;
}

}  // namespace corvane::ado
