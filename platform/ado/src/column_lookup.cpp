/*
 * Builds a case-insensitive index of column names once, so name lookups compare UTF-16 text
 * without decoding the UTF-8 names again. All names are folded with FoldAscii into the single
 * buffer folded_. Each Entry records a name's offset, length and first folded unit, and Find
 * answers the index of the first matching column, or -1.
 */
#include "column_lookup.h"

#include "name_compare.h"
#include "wide_text.h"

namespace corvane::ado {

ColumnLookup::ColumnLookup(const std::vector<Column>& columns) {
    entries_.reserve(columns.size());
    std::size_t bytes = 0;
    for (const Column& column : columns) bytes += column.name.size();
    folded_.reserve(bytes);  // UTF-16 has at most one unit per UTF-8 byte
    for (const Column& column : columns) {
        const std::size_t offset = folded_.size();
        // ASCII bytes are their own units; a name with any other byte is
        // taken back and decoded as a whole.
        unsigned seen = 0;
        for (char c : column.name) {
            seen |= static_cast<unsigned char>(c);
            folded_.push_back(static_cast<char16_t>(static_cast<unsigned char>(FoldAscii(c))));
        }
        // A byte at or above 0x80 means one unit per byte is wrong. For example, the two bytes of
        // "é" must become one unit, so the name is decoded again as a whole.
        if (seen >= 0x80) {
            folded_.resize(offset);
            for (char16_t unit : WideFromUtf8(column.name)) folded_.push_back(FoldAscii(unit));
        }
        const std::size_t length = folded_.size() - offset;
        entries_.push_back(Entry{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length),
                                 length == 0 ? u'\0' : folded_[offset]});
    }
}

int ColumnLookup::Find(std::u16string_view name) const {
    const char16_t first = name.empty() ? u'\0' : FoldAscii(name[0]);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        // Comparing length and first unit rejects most entries cheaply. k starts at 1 because the
        // first unit already matched, and an empty name matches an empty column name.
        if (entry.length != name.size() || entry.first != first) continue;
        const char16_t* folded = folded_.data() + entry.offset;
        std::size_t k = 1;
        while (k < name.size() && FoldAscii(name[k]) == folded[k]) ++k;
        if (k >= name.size()) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace corvane::ado
