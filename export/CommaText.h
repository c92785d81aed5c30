// The comma text that Tabini's RdFile writes from a tax-card database: one
// invoice per line, its fields separated by commas.
//
// A line is read the way the scan "%s%s%s%s%s%s%s%d" reads it once every
// comma has become a tab: seven whitespace-separated texts and a decimal
// integer. Runs of whitespace count as one separator, so an empty field (two
// commas in a row) is no field and a field with a blank in it is two; the
// later fields move up one place. Text after the integer is ignored.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <windef.h>

#include "ListScan.h"  // LIST_LINE_SLACK: the padding the padded scans read
#include "NumberText.h"

#define COMMA_TEXT_FIELDS 7  // the seven texts before the integer

// Positions of the seven texts, and what the sales record makes of them.
enum COMMA_FIELD {
    COMMA_COLUMN1 = 0,  // record column 1
    COMMA_COLUMN2 = 1,  // record column 2, zero-filled to eight characters
    COMMA_DATE = 2,     // invoice date: dashed date rule, range, period date
    COMMA_COLUMN7 = 3,  // record column 7
    COMMA_AMOUNT = 4,   // record column 4
    COMMA_TAX = 5,      // record column 6
    COMMA_RATE = 6,     // record column 5
};

#define COMMA_FIELD_SIZE 32  // the largest capacity, 31 bytes, plus a terminating zero

// The capacity of each text in bytes: 31 for field 4, 23 for the others.
inline constexpr int g_nCommaFieldMax[COMMA_TEXT_FIELDS] = {23, 23, 23, 31, 23, 23, 23};

// One line's fields, each NUL-terminated, with its length; the integer.
struct COMMA_ROW {
    char szField[COMMA_TEXT_FIELDS][COMMA_FIELD_SIZE];
    int nLength[COMMA_TEXT_FIELDS];
    BOOL bNegative;  // the integer (field 8) is below zero
    // When the scan fails: the texts read before it stopped (7 when the
    // integer is missing), and whether the next text was there but longer
    // than its field takes.
    int nFieldsRead;
    BOOL bTooLong;
};

// Scans one line (without its line end; it ends at its first NUL byte, if
// any) into row. TRUE when all eight fields were found.
//
// A field longer than its capacity does not fit the record it belongs to:
// the line is not taken (FALSE), like a line short of fields, rather than
// cut and written with a shortened invoice number or amount. The integer is
// an optional sign and at least one digit; only its sign is kept, so it may
// have any number of digits.
BOOL ScanCommaLine(const char* pLine, std::size_t nLength, COMMA_ROW& row);

// One line's fields as places in the line itself, not copied: the result of
// a scan that succeeded, or as COMMA_ROW says of one that failed.
struct COMMA_SPANS {
    const char* pField[COMMA_TEXT_FIELDS];
    int nLength[COMMA_TEXT_FIELDS];
    BOOL bNegative;
    int nFieldsRead;
    BOOL bTooLong;
};

// As ScanCommaLine, for a line followed by at least LIST_LINE_SLACK readable
// bytes, as in a buffer that holds many lines: the scan looks at whole
// 64-byte blocks in place, and a caller may copy COMMA_FIELD_SIZE bytes from
// the start of any field at once.
BOOL ScanPaddedCommaLine(const char* pLine, std::size_t nLength, COMMA_SPANS& spans);

// The dashed date rule. A field without "-" stays as it is. Otherwise it is
// read as three decimal numbers y-m-d (each an optional sign and digits, as
// "%d-%d-%d" reads them; text after the third is ignored); when the three
// cannot be read, or one lies outside the 32-bit range, the field stays as
// it is. A year below 100 is completed: 80 to 99 become 1980 to 1999, every
// other year below 100 gets 2000 added. The field becomes "%04d%02d%02d".
//
// szDate holds nLength bytes and a terminating zero; the new length is
// stored in nLength. FALSE when the completed date (large numbers give long
// texts) does not fit the field's 23 bytes: the field is then unchanged.
BOOL NormalizeDashedDate(char (&szDate)[COMMA_FIELD_SIZE], int& nLength);

// The usual dashed date as NormalizeDashedDate completes it, read straight
// from a field: a year of four digits from 0100 on, a month and a day of
// one or two digits, "yyyy-m[m]-d[d]" and nothing after it. The eight bytes
// "yyyymmdd", with a "0" before a single digit, are put together in
// nDate, to be stored with one memcpy (a date stored byte by byte and read
// back whole stalls the processor). false for any other field, which then
// takes NormalizeDashedDate. Reads only the nLength bytes at pField. Inline,
// with the year's digits checked four at a time: every line of the comma
// text takes it.
inline bool ReadUsualDashedDate(const char* pField, int nLength, std::uint64_t& nDate) {
    if (nLength < 8 || nLength > 10 || pField[4] != '-') return false;
    std::uint32_t nYear;
    std::memcpy(&nYear, pField, 4);
    if (!AreFourDigits(nYear) || (pField[0] == '0' && pField[1] == '0')) return false;
    const char* pRest = pField + 5;  // "m-d" to "mm-dd"
    const int nRest = nLength - 5;
    const int nMonth = pRest[1] == '-' ? 1 : 2;
    const int nDay = nRest - nMonth - 1;
    if (pRest[nMonth] != '-' || nDay < 1 || nDay > 2 || !IsDecimalDigit(pRest[0]) ||
        !IsDecimalDigit(pRest[nMonth - 1]) || !IsDecimalDigit(pRest[nMonth + 1]) ||
        !IsDecimalDigit(pRest[nRest - 1]))
        return false;
    const auto byte = [](char c) { return std::uint64_t{static_cast<unsigned char>(c)}; };
    // Bytes 4 to 7: month and day.
    const std::uint64_t nTail[4] = {byte(nMonth == 2 ? pRest[0] : '0'), byte(pRest[nMonth - 1]),
                                    byte(nDay == 2 ? pRest[nMonth + 1] : '0'), byte(pRest[nRest - 1])};
    if constexpr (std::endian::native == std::endian::little)
        nDate = nYear | nTail[0] << 32 | nTail[1] << 40 | nTail[2] << 48 | nTail[3] << 56;
    else
        nDate = std::uint64_t{nYear} << 32 | nTail[0] << 24 | nTail[1] << 16 | nTail[2] << 8 | nTail[3];
    return true;
}

// Shortens the start of a line that has not ended yet to at most
// COMMA_SHORT_LINE bytes that, followed by the rest of the line, scan the
// same: separator runs become one comma, a text keeps one byte more than any
// field may have, the integer keeps its sign and whether it is zero, and
// nothing after a NUL or after the integer counts. Answers the new length.
// A reader keeps memory bounded this way whatever a line's length.
#define COMMA_SHORT_LINE (COMMA_TEXT_FIELDS * (COMMA_FIELD_SIZE + 1) + 8)
std::size_t ShortenCommaLine(char* pLine, std::size_t nLength);
