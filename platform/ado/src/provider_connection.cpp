// What the providers share of the seam: reading a cursor to its end.
#include "provider_connection.h"

#include <utility>

namespace corvane::ado {

BufferedRows FetchAll(RowCursor& cursor) {
    BufferedRows rows;
    rows.columns = cursor.Columns();
    rows.values.reserve(rows.columns.size() * 8);  // an invoice's lines, mostly, without growing
    std::vector<Value> row;
    while (cursor.Fetch(row)) {
        for (Value& value : row) rows.values.push_back(std::move(value));
    }
    return rows;
}

}  // namespace corvane::ado
