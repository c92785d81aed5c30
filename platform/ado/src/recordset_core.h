// The state behind a Recordset object, shared with its Fields and Field
// objects: the rows, the current row, and how the recordset was opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adodef.h"
#include "column_lookup.h"
#include "session.h"

namespace corvane::ado {

class ConnectionCore;

class RecordsetCore {
public:
    bool IsOpen() const { return rows_ != nullptr; }
    // Takes over the rows of a statement run on `connection` and moves to the
    // first row. Throws ProviderError.
    void Open(std::shared_ptr<ConnectionCore> connection, std::unique_ptr<ResultSet> rows,
              CursorTypeEnum cursor);
    void Close();

    // These raise adErrObjectClosed while closed.
    bool AtBOF() const;
    bool AtEOF() const;
    std::int64_t RecordCount() const;
    CursorTypeEnum CursorType() const { return cursorType_; }
    // Raises adErrNoCurrentRecord past the last row.
    void MoveNext();

    const std::vector<Column>& Columns() const;
    // The column whose name equals `name` without regard to ASCII case, or -1.
    int FindColumn(std::u16string_view name) const;
    // A value of the current row; raises adErrNoCurrentRecord without one.
    const Value& CurrentValue(std::size_t column) const;
    // The current row's value, or null without a current row.
    const Value* CurrentValueOrNull(std::size_t column) const;

    // Counts the opens: what was handed out for one open (field objects) knows
    // when the recordset has since been closed or opened anew.
    unsigned Generation() const { return generation_; }

    CursorLocationEnum cursorLocation = adUseServer;

private:
    void RequireOpen() const;

    std::shared_ptr<ConnectionCore> connection_;
    std::unique_ptr<ResultSet> rows_;
    ColumnLookup names_;
    CursorTypeEnum cursorType_ = adOpenForwardOnly;
    bool hasRow_ = false;
    bool empty_ = false;
    unsigned generation_ = 0;
};

}  // namespace corvane::ado
