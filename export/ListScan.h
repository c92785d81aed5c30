// The fixed-width invoice list that the tax-card software exports, and its
// nine-token scan.
//
// The list owes its name to the widths of its columns, but the scan does not
// cut at fixed positions: it reads whitespace-separated tokens, each with a
// maximum length in bytes ("%15s%23s%23s%15s%23s%23s%23s%23s%23s"). A run of
// non-whitespace bytes longer than its token's maximum continues as the next
// token, and every later token moves up one place.
#pragma once

#include <cstddef>

#include <windef.h>

#define LIST_TOKEN_COUNT 9
#define LIST_TOKEN_SIZE 24  // the largest maximum, 23 bytes, plus a terminating zero

// Token positions: what the sales and purchase conversions take from each.
enum LIST_TOKEN {
    LIST_MARKER = 0,         // "#" as first byte marks a row
    LIST_COLUMN1 = 1,        // declaration column 1
    LIST_COLUMN2 = 2,        // declaration column 2
    LIST_DATE = 3,           // invoice date
    LIST_SALES_TEXT = 4,     // sales column 7
    LIST_PURCHASE_TEXT = 5,  // purchase column 6
    LIST_AMOUNT = 6,
    LIST_TAX = 7,
    LIST_LAST = 8,  // must be present; not written
};

// The maximum length of each token in bytes: 15 for tokens 1 and 4, 23 for
// the others.
extern const int g_nListTokenMax[LIST_TOKEN_COUNT];

// The nine tokens of one line, each NUL-terminated, with its length.
struct LIST_ROW {
    char szToken[LIST_TOKEN_COUNT][LIST_TOKEN_SIZE];
    int nLength[LIST_TOKEN_COUNT];
};

// Scans one line (without its line end) into row. TRUE when all nine tokens
// were found: the line is an invoice row. Whitespace is the blank and the
// other ASCII white-space bytes (tab, LF, vertical tab, form feed, CR);
// every other byte, double-byte halves included, belongs to tokens. The line
// is text: it ends at its first NUL byte, if it has one. Text after the
// ninth token is ignored.
BOOL ScanListLine(const char* pLine, std::size_t nLength, LIST_ROW& row);
BOOL ScanListLine(LPCSTR lpszLine, LIST_ROW& row);

// The nine tokens of one line as places in the line itself, not copied.
struct LIST_SPANS {
    const char* pToken[LIST_TOKEN_COUNT];
    int nLength[LIST_TOKEN_COUNT];
    int nTokens;  // the tokens found, LIST_TOKEN_COUNT for an invoice row
};

// The readable bytes that must follow a line given to ScanPaddedListLine;
// what they hold does not matter.
#define LIST_LINE_SLACK 64

// As ScanListLine, for a line followed by at least LIST_LINE_SLACK readable
// bytes, as in a buffer that holds many lines: the scan then looks at whole
// 64-byte blocks in place, and a caller may copy LIST_TOKEN_SIZE bytes from
// the start of any token at once.
BOOL ScanPaddedListLine(const char* pLine, std::size_t nLength, LIST_SPANS& spans);

// Receives the lines that ScanPaddedListLines finds.
class IListLineSink {
public:
    // One invoice row, as ScanPaddedListLine finds it.
    virtual void OnListRow(const LIST_SPANS& spans) = 0;
    // One line that is no invoice row: it has nTokens tokens, fewer than
    // nine (0 for a blank line).
    virtual void OnOtherLine(int /*nTokens*/) {}

protected:
    ~IListLineSink() = default;
};

// Scans the complete lines of the nLength bytes at pText, followed by at
// least LIST_LINE_SLACK readable bytes: every line that ends in LF (a CR
// right before the LF is not part of the line) goes to sink in order, an
// invoice row with the tokens ScanPaddedListLine finds in it, any other line
// with the number of its tokens. Answers the number
// of bytes taken, up to and including the last LF; what follows is the start
// of a line not yet complete. In one pass over the bytes: white space and
// line ends are classified a block at a time for all lines together.
std::size_t ScanPaddedListLines(const char* pText, std::size_t nLength, IListLineSink& sink);

// The padded scans classify bytes with the widest vectors the processor has,
// chosen once (ListScanWidth.h has the scans with a given width, for tests).

// Shortens the start of a line that has not ended yet (no LF in it) to at
// most LIST_SHORT_LINE bytes that, followed by the rest of the line, give the
// same nine tokens: white-space runs become one blank, a run of other bytes
// keeps the most that nine tokens can take, nothing after a NUL or after the
// ninth run counts. Answers the new length. A reader keeps memory bounded
// this way whatever a line's length.
#define LIST_SHORT_LINE (LIST_TOKEN_COUNT * (LIST_TOKEN_COUNT * 23 + 1) + 1)
std::size_t ShortenListLine(char* pLine, std::size_t nLength);
