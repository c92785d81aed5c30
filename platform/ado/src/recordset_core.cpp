#include "recordset_core.h"

#include "automation_errors.h"
#include "connection_core.h"
#include "name_compare.h"
#include "wide_text.h"

namespace corvane::ado {
namespace {

// An ASCII capital letter in lower case; every other unit as it is.
char16_t FoldUnit(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? unit - u'A' + u'a' : unit; }

// ASCII letters without regard to case, every other unit exactly.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (FoldUnit(a[k]) != FoldUnit(b[k])) return false;
    }
    return true;
}

// What every column name is first compared by: its length in UTF-16 units
// and its first unit folded to lower case, so that looking a name up compares
// one number per column and reads the whole name only where both agree.
std::uint32_t NameKey(std::size_t length, char16_t first) {
    return static_cast<std::uint32_t>(length << 16) | FoldUnit(first);
}

}  // namespace

void RecordsetCore::Open(std::shared_ptr<ConnectionCore> connection, std::unique_ptr<ResultSet> rows,
                         CursorTypeEnum cursor) {
    std::vector<ColumnName> names;
    names.reserve(rows->Columns().size());
    for (const Column& column : rows->Columns()) {
        if (IsAscii(column.name)) {
            const std::string& name = column.name;
            names.push_back(ColumnName{NameKey(name.size(), name.empty() ? 0 : name[0]), std::nullopt});
        } else {
            std::u16string wide = WideFromUtf8(column.name);
            names.push_back(ColumnName{NameKey(wide.size(), wide.empty() ? 0 : wide[0]), std::move(wide)});
        }
    }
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
    const std::vector<Column>& columns = rows_->Columns();
    const std::uint32_t key = NameKey(name.size(), name.empty() ? 0 : name[0]);
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i].key != key) continue;
        if (const std::optional<std::u16string>& wide = names_[i].wide) {
            if (SameName(*wide, name)) return static_cast<int>(i);
            continue;
        }
        // An ASCII name: no unit of it is 0x80 or above, so a name holding one differs.
        const std::string& candidate = columns[i].name;
        if (candidate.size() != name.size()) continue;  // keys of very long names may agree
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
