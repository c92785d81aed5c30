// Date texts ordered as their bytes are (as CString compares them), and the
// range of invoice dates a declaration keeps, both bounds included.
#pragma once

#include <afx.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// The eight bytes at p as a number whose digits are those bytes, the first
// the highest: two such numbers order as memcmp orders their bytes.
inline std::uint64_t DateWord(const char* p) {
    const auto byte = [p](int i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
    return byte(0) << 56 | byte(1) << 48 | byte(2) << 40 | byte(3) << 32 | byte(4) << 24 | byte(5) << 16 |
           byte(6) << 8 | byte(7);
}

// Compares two date texts byte by byte, unsigned, as CString does: a text
// before a longer one it begins. Below, at or above zero.
inline int CompareDates(const char* pA, std::size_t nA, const char* pB, std::size_t nB) {
    const int c = std::memcmp(pA, pB, nA < nB ? nA : nB);
    if (c != 0) return c;
    return nA < nB ? -1 : (nA > nB ? 1 : 0);
}

class CDateRange {
public:
    CDateRange(LPCSTR lpszStart, LPCSTR lpszEnd) : m_strStart(lpszStart), m_strEnd(lpszEnd) {
        m_bWords = m_strStart.GetLength() == 8 && m_strEnd.GetLength() == 8;
        if (m_bWords) {
            m_nStart = DateWord(m_strStart);
            m_nEnd = DateWord(m_strEnd);
        }
    }

    // Whether the nDate bytes at pDate lie in the range. Eight-byte dates
    // and bounds, the usual kind, are compared as numbers whose digits are
    // their bytes, the first the highest: the same order as byte by byte.
    bool Holds(const char* pDate, std::size_t nDate) const {
        if (m_bWords && nDate == 8) {
            const std::uint64_t nDateWord = DateWord(pDate);
            return nDateWord >= m_nStart && nDateWord <= m_nEnd;
        }
        return Compare(pDate, nDate, m_strStart) >= 0 && Compare(pDate, nDate, m_strEnd) <= 0;
    }

private:
    static int Compare(const char* pA, std::size_t nA, const CString& strB) {
        return CompareDates(pA, nA, strB, static_cast<std::size_t>(strB.GetLength()));
    }

    CString m_strStart;
    CString m_strEnd;
    bool m_bWords = false;  // both bounds have eight bytes: m_nStart and m_nEnd hold them
    std::uint64_t m_nStart = 0;
    std::uint64_t m_nEnd = 0;
};
