// What a conversion made of the lines of its text, for the trace: lines
// read, records written, and the lines that gave no record, grouped by why,
// with the first few line numbers of each group. Counted per piece on the
// thread that builds it, then added up in the text's order.
#pragma once

#include <cstdint>

#include <afx.h>

// Why a line gave no record.
enum LINE_SKIP : unsigned char {
    LINE_FEW_TOKENS,    // a list line of fewer than nine tokens (detail: how many): a heading, a
                        // separator, a total, a blank line, or an invoice row short of a token
    LINE_MARKED,        // a purchase row marked "#": left out of the declaration
    LINE_FEW_FIELDS,    // a comma line short of its seven texts and integer (detail: the texts read)
    LINE_LONG_FIELD,    // a comma text longer than its field takes (detail: its number, from 1)
    LINE_LONG_DATE,     // a comma date too long for its field once completed
    LINE_OUT_OF_RANGE,  // a comma line dated outside the range of dates asked for
};

class CLineTally {
public:
    // Line numbers kept per group.
    static constexpr int kLinesShown = 3;

    // One more line read that gave a record.
    void CountRecord() {
        ++m_nLines;
        ++m_nRecords;
    }
    // One more line read that gave no record, and why.
    void CountSkip(LINE_SKIP nWhy, int nDetail = 0);
    // Adds the tally of the next piece of the text: its lines are numbered
    // after those counted here.
    void Add(const CLineTally& piece);
    // Empties it for the next piece.
    void Reset() { *this = CLineTally(); }

    std::uint64_t GetLines() const { return m_nLines; }
    std::uint64_t GetRecords() const { return m_nRecords; }
    std::uint64_t GetSkipped() const { return m_nLines - m_nRecords; }

    // "1007 lines read, 1000 records written, 7 lines skipped: blank: 3
    // (lines 1, 5, 1007); 2 of 9 tokens: 3 (lines 2, 3, 4, ...); ...".
    CString Describe() const;

private:
    struct SKIP_GROUP {
        LINE_SKIP nWhy;
        int nDetail;
        std::uint64_t nCount;
        std::uint64_t nLine[kLinesShown];  // from 1
    };
    // Room for every reason and detail there is: nine token counts and the
    // mark of a list, eight field counts, seven fields, the date and the range of a
    // comma text.
    static constexpr int kGroups = 28;

    SKIP_GROUP* GroupOf(LINE_SKIP nWhy, int nDetail);

    std::uint64_t m_nLines = 0;
    std::uint64_t m_nRecords = 0;
    int m_nGroups = 0;
    SKIP_GROUP m_groups[kGroups] = {};
};
