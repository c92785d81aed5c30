// Finding a column of an open recordset by name, as Fields.Item does: ASCII
// letters without regard to case, every other character exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "values.h"

namespace corvane::ado {

class ColumnLookup {
public:
    ColumnLookup() = default;
    explicit ColumnLookup(const std::vector<Column>& columns);

    // The first column named `name`, or -1.
    int Find(std::u16string_view name) const;

private:
    // Every name is kept once, in UTF-16 with its ASCII capitals folded to
    // lower case, in one buffer; a look-up compares the length and the first
    // unit of each and reads the rest only where both agree.
    struct Entry {
        std::uint32_t offset;
        std::uint32_t length;
        char16_t first;
    };
    std::vector<Entry> entries_;
    std::u16string folded_;
};

}  // namespace corvane::ado
