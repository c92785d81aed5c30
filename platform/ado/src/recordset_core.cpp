#include "recordset_core.h"

#include "automation_errors.h"
#include "connection_core.h"
#include "name_compare.h"
#include "wide_text.h"

namespace corvane::ado {

void RecordsetCore::Open(std::shared_ptr<ConnectionCore> connection, std::unique_ptr<ResultSet> rows,
                         CursorTypeEnum cursor) {
    std::vector<std::u16string> names;
    for (const Column& column : rows->Columns()) names.push_back(WideFromUtf8(column.name));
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
    if (!rows_) return;
    ++generation_;
    rows_.reset();
    names_.clear();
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
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::u16string& candidate = names_[i];
        if (candidate.size() != name.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k) {
            char16_t a = candidate[k], b = name[k];
            if (a < 0x80 && b < 0x80) {
                same = FoldAscii(static_cast<char>(a)) == FoldAscii(static_cast<char>(b));
            } else {
                same = a == b;
            }
        }
        if (same) return static_cast<int>(i);
    }
    return -1;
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
