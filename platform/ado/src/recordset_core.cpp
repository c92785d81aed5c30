#include "recordset_core.h"

#include "automation_errors.h"
#include "connection_core.h"
#include "name_compare.h"
#include "wide_text.h"

namespace corvane::ado {
namespace {

// ASCII letters without regard to case, every other unit exactly.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        char16_t x = a[k], y = b[k];
        bool same = x < 0x80 && y < 0x80 ? FoldAscii(static_cast<char>(x)) == FoldAscii(static_cast<char>(y))
                                         : x == y;
        if (!same) return false;
    }
    return true;
}

}  // namespace

void RecordsetCore::Open(std::shared_ptr<ConnectionCore> connection, std::unique_ptr<ResultSet> rows,
                         CursorTypeEnum cursor) {
    std::vector<std::optional<std::u16string>> names;
    names.reserve(rows->Columns().size());
    for (const Column& column : rows->Columns()) {
        if (IsAscii(column.name)) {
            names.emplace_back();
        } else {
            names.emplace_back(WideFromUtf8(column.name));
        }
    }
    bool hasRow = rows->Next();
    ++generation_;
    connection_ = std::move(connection);
    rows_ = std::move(rows);
    wideNames_ = std::move(names);
    cursorType_ = cursor;
    hasRow_ = hasRow;
    empty_ = !hasRow;
}

void RecordsetCore::Close() {
    if (!rows_) return;
    ++generation_;
    rows_.reset();
    wideNames_.clear();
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
    const std::vector<Column>& columns = rows_->Columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (const std::optional<std::u16string>& wide = wideNames_[i]) {
            if (SameName(*wide, name)) return static_cast<int>(i);
            continue;
        }
        // An ASCII name: no unit of it is 0x80 or above, so a name holding one differs.
        const std::string& candidate = columns[i].name;
        if (candidate.size() != name.size()) continue;
        std::size_t k = 0;
        while (k < name.size() && name[k] < 0x80 &&
               FoldAscii(candidate[k]) == FoldAscii(static_cast<char>(name[k]))) {
            ++k;
        }
        if (k == name.size()) return static_cast<int>(i);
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
