#include "ListScan.h"

#include <cstring>

const int g_nListTokenMax[LIST_TOKEN_COUNT] = {15, 23, 23, 15, 23, 23, 23, 23, 23};

namespace {

bool IsListSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

BOOL ScanListLine(const char* pLine, std::size_t nLength, LIST_ROW& row) {
    const char* p = pLine;
    const char* const end = pLine + nLength;
    for (int i = 0; i < LIST_TOKEN_COUNT; ++i) {
        while (p < end && IsListSpace(static_cast<unsigned char>(*p))) ++p;
        if (p == end || *p == '\0') return FALSE;
        const char* const start = p;
        const char* const limit = end - p > g_nListTokenMax[i] ? p + g_nListTokenMax[i] : end;
        while (p < limit && *p != '\0' && !IsListSpace(static_cast<unsigned char>(*p))) ++p;
        const int n = static_cast<int>(p - start);
        std::memcpy(row.szToken[i], start, static_cast<std::size_t>(n));
        row.szToken[i][n] = '\0';
        row.nLength[i] = n;
    }
    return TRUE;
}

BOOL ScanListLine(LPCSTR lpszLine, LIST_ROW& row) {
    return lpszLine != nullptr && ScanListLine(lpszLine, std::strlen(lpszLine), row);
}
