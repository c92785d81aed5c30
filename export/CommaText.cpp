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

// Reads 1 to nMax digits at p (before end) into *pValue; answers the
// position after them, or nullptr when there are none or more than nMax.
const char* ReadShortNumber(const char* p, const char* end, int nMax, int* pValue) {
    int nValue = 0;
    const char* start = p;
    while (p < end && IsDigit(*p)) {
        if (p - start == nMax) return nullptr;
        nValue = nValue * 10 + (*p++ - '0');
    }
    if (p == start) return nullptr;
    *pValue = nValue;
    return p;
}

char* PutDigits(char* p, int nValue, int nDigits) {
    for (int i = nDigits - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + nValue % 10);
        nValue /= 10;
    }
    return p + nDigits;
}

// The usual dashed date, y-m-d with up to four, two and two digits and no
// sign, written without the general scan and formatting. FALSE for any
// other field, which then takes the general way.
bool NormalizeShortDashedDate(char (&szDate)[COMMA_FIELD_SIZE], int& nLength) {
    const char* end = szDate + nLength;
    int y = 0, m = 0, d = 0;
    const char* p = ReadShortNumber(szDate, end, 4, &y);
    if (p == nullptr || p == end || *p != '-') return false;
    p = ReadShortNumber(p + 1, end, 2, &m);
    if (p == nullptr || p == end || *p != '-') return false;
    if (ReadShortNumber(p + 1, end, 2, &d) == nullptr) return false;
    if (y < 100) y += y >= 80 ? 1900 : 2000;
    char* q = PutDigits(szDate, y, 4);
    q = PutDigits(q, m, 2);
    q = PutDigits(q, d, 2);
    *q = '\0';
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
