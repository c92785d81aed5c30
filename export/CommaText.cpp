#include "CommaText.h"

#include <cstdio>
#include <cstring>

#include "LineShortening.h"
#include "NumberText.h"

const int g_nCommaFieldMax[COMMA_TEXT_FIELDS] = {23, 23, 23, 31, 23, 23, 23};

namespace {

// Whitespace as the scan sees it once commas are tabs: the blank, the other
// ASCII white-space bytes, and the comma itself.
bool IsSeparator(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == ','; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads "%d" at p: an optional sign and at least one digit. Answers the
// position after it, or nullptr when there is no number or it lies outside
// the 32-bit range.
const char* ReadInt(const char* p, const char* end, std::int32_t* pValue) {
    const char* digits = p < end && (*p == '-' || *p == '+') ? p + 1 : p;
    const char* stop = digits;
    while (stop < end && IsDigit(*stop)) ++stop;
    if (stop == digits) return nullptr;
    if (!ReadLeadingInt32(p, static_cast<std::size_t>(stop - p), pValue)) return nullptr;
    return stop;
}

}  // namespace

namespace {

// The number of digits at p (before end): 1 to nMax, or 0 when there are
// none or more than nMax.
int CountDigits(const char* p, const char* end, int nMax) {
    int n = 0;
    while (p + n < end && IsDigit(p[n])) {
        if (n == nMax) return 0;
        ++n;
    }
    return n;
}

// The usual dashed date, y-m-d with up to four, two and two digits and no
// sign, written without the general scan and formatting: month and day are
// moved into place with a "0" before a single digit, and a year of four
// digits stays as it is unless it is below 100. FALSE for any other field,
// which then takes the general way.
bool NormalizeShortDashedDate(char (&szDate)[COMMA_FIELD_SIZE], int& nLength) {
    const char* end = szDate + nLength;
    const int nYear = CountDigits(szDate, end, 4);
    if (nYear == 0 || nYear == nLength || szDate[nYear] != '-') return false;
    const char* pMonth = szDate + nYear + 1;
    const int nMonth = CountDigits(pMonth, end, 2);
    if (nMonth == 0 || pMonth + nMonth == end || pMonth[nMonth] != '-') return false;
    const char* pDay = pMonth + nMonth + 1;
    const int nDay = CountDigits(pDay, end, 2);
    if (nDay == 0) return false;
    // Taken before the year is written over a shorter one.
    const char month[2] = {nMonth == 2 ? pMonth[0] : '0', pMonth[nMonth - 1]};
    const char day[2] = {nDay == 2 ? pDay[0] : '0', pDay[nDay - 1]};
    if (nYear < 4 || (szDate[0] == '0' && szDate[1] == '0')) {
        int nValue = 0;
        for (int i = 0; i < nYear; ++i) nValue = nValue * 10 + (szDate[i] - '0');
        if (nValue < 100) nValue += nValue >= 80 ? 1900 : 2000;
        for (int i = 3; i >= 0; --i, nValue /= 10) szDate[i] = static_cast<char>('0' + nValue % 10);
    }
    std::memcpy(szDate + 4, month, 2);
    std::memcpy(szDate + 6, day, 2);
    szDate[8] = '\0';
    nLength = 8;
    return true;
}

}  // namespace

BOOL NormalizeDashedDate(char (&szDate)[COMMA_FIELD_SIZE], int& nLength) {
    if (NormalizeShortDashedDate(szDate, nLength)) return TRUE;  // the usual case first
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
    while (i < nLength && IsDigit(pLine[i])) {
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
