#include "CommaText.h"

#include <cstdio>
#include <cstring>

#include "LineShortening.h"
#include "NumberText.h"

namespace {

// Whitespace as the scan sees it once commas are tabs: the blank, the other
// ASCII white-space bytes, and the comma itself.
bool IsSeparator(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == ','; }

// Reads "%d" at p: an optional sign and at least one digit. Answers the
// position after it, or nullptr when there is no number or it lies outside
// the 32-bit range.
const char* ReadInt(const char* p, const char* end, std::int32_t* pValue) {
    const char* digits = p < end && (*p == '-' || *p == '+') ? p + 1 : p;
    const char* stop = digits;
    while (stop < end && IsDecimalDigit(*stop)) ++stop;
    if (stop == digits) return nullptr;
    if (!ReadLeadingInt32(p, static_cast<std::size_t>(stop - p), pValue)) return nullptr;
    return stop;
}

// A short dashed date, y-m-d with one to four, one or two and one or two
// digits and no sign (text after the day that is not a digit is ignored),
// completed without the general scan and formatting: the eight bytes
// "yyyymmdd" go to pDate. Month and day are moved into place with a "0"
// before a single digit; a year of four digits stays as it is unless it is
// below 100. Reads only the nLength bytes at pField. false for any other
// field, which then takes the general way.
bool ReadShortDashedDate(const char* pField, int nLength, char* pDate) {
    // The year's length is where its dash is; the shortest date is "y-m-d".
    if (nLength < 5) return false;
    int nYear = 0;
    for (int i = 1; i <= 4; ++i) {
        if (pField[i] == '-') {
            nYear = i;
            break;
        }
        if (!IsDecimalDigit(pField[i])) return false;
    }
    if (nYear == 0 || !IsDecimalDigit(pField[0])) return false;
    // The month: one or two digits and a dash, then the day: one or two
    // digits, followed by the field's end or by what is not a digit.
    const int nMonth = nYear + 1;
    if (nMonth + 2 >= nLength || !IsDecimalDigit(pField[nMonth])) return false;
    const int nMonthDigits = pField[nMonth + 1] == '-' ? 1 : 2;
    const int nDay = nMonth + nMonthDigits + 1;
    if (nDay >= nLength || pField[nDay - 1] != '-' || !IsDecimalDigit(pField[nDay - 2]) ||
        !IsDecimalDigit(pField[nDay]))
        return false;
    const int nDayDigits = nDay + 1 < nLength && IsDecimalDigit(pField[nDay + 1]) ? 2 : 1;
    if (nDay + nDayDigits < nLength && IsDecimalDigit(pField[nDay + nDayDigits])) return false;

    if (nYear == 4 && !(pField[0] == '0' && pField[1] == '0')) {
        std::memcpy(pDate, pField, 4);
    } else {
        int nValue = 0;
        for (int i = 0; i < nYear; ++i) nValue = nValue * 10 + (pField[i] - '0');
        if (nValue < 100) nValue += nValue >= 80 ? 1900 : 2000;
        for (int i = 3; i >= 0; --i, nValue /= 10) pDate[i] = static_cast<char>('0' + nValue % 10);
    }
    pDate[4] = nMonthDigits == 2 ? pField[nMonth] : '0';
    pDate[5] = pField[nMonth + nMonthDigits - 1];
    pDate[6] = nDayDigits == 2 ? pField[nDay] : '0';
    pDate[7] = pField[nDay + nDayDigits - 1];
    return true;
}

}  // namespace

BOOL NormalizeDashedDate(char (&szDate)[COMMA_FIELD_SIZE], int& nLength) {
    char szShort[8];
    if (ReadShortDashedDate(szDate, nLength, szShort)) {  // the usual case first
        std::memcpy(szDate, szShort, sizeof szShort);
        szDate[8] = '\0';
        nLength = 8;
        return TRUE;
    }
    const char* end = szDate + nLength;
    if (std::memchr(szDate, '-', static_cast<std::size_t>(nLength)) == nullptr) return TRUE;

    std::int32_t y = 0, m = 0, d = 0;
    const char* p = ReadInt(szDate, end, &y);
    if (p == nullptr || p == end || *p != '-') return TRUE;
    p = ReadInt(p + 1, end, &m);
    if (p == nullptr || p == end || *p != '-') return TRUE;
    if (ReadInt(p + 1, end, &d) == nullptr) return TRUE;

    long long year = y;
    if (year < 100) year += year >= 80 ? 1900 : 2000;

    char szText[64];
    int nText = std::snprintf(szText, sizeof szText, "%04lld%02d%02d", year, static_cast<int>(m),
                              static_cast<int>(d));
    if (nText < 0 || nText > g_nCommaFieldMax[COMMA_DATE]) return FALSE;
    std::memcpy(szDate, szText, static_cast<std::size_t>(nText) + 1);
    nLength = nText;
    return TRUE;
}

namespace {

// The integer after the seven texts: its sign, then its digits as one
// digit, 1 when any of them is not 0 (more digits may follow and are summed
// up alike); once it ended (or never began), what follows is ignored.
std::size_t ShortenCommaInteger(char* pLine, std::size_t nOut, std::size_t i, std::size_t nLength) {
    if (pLine[i] == '-' || pLine[i] == '+') pLine[nOut++] = pLine[i++];
    bool bDigits = false;
    bool bNonZero = false;
    while (i < nLength && IsDecimalDigit(pLine[i])) {
        bDigits = true;
        bNonZero = bNonZero || pLine[i] != '0';
        ++i;
    }
    if (bDigits) pLine[nOut++] = bNonZero ? '1' : '0';
    if (i < nLength) {
        if (!bDigits && pLine[i] != '\0') pLine[nOut++] = pLine[i];
        pLine[nOut++] = ',';
    }
    return nOut;
}

}  // namespace

std::size_t ShortenCommaLine(char* pLine, std::size_t nLength) {
    // A text keeps one byte more than any field may have, which already
    // refuses the line.
    static constexpr LINE_SHORTENING kComma = {IsSeparator, ',', COMMA_TEXT_FIELDS, COMMA_FIELD_SIZE,
                                               ShortenCommaInteger};
    return ShortenLine(pLine, nLength, kComma);
}
