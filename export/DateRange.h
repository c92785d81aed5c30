// The range of invoice dates a declaration keeps, both bounds included,
// compared byte by byte (as CString compares) with a line's date.
#pragma once

#include <afx.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

class CDateRange {
public:
    CDateRange(LPCSTR lpszStart, LPCSTR lpszEnd) : m_strStart(lpszStart), m_strEnd(lpszEnd) {
        m_bWords = m_strStart.GetLength() == 8 && m_strEnd.GetLength() == 8;
        if (m_bWords) {
            m_nStart = Word(m_strStart);
            m_nEnd = Word(m_strEnd);
        }
    }

    // Whether the nDate bytes at pDate lie in the range. Eight-byte dates
    // and bounds, the usual kind, are compared as numbers whose digits are
    // their bytes, the first the highest: the same order as byte by byte.
    bool Holds(const char* pDate, std::size_t nDate) const {
        if (m_bWords && nDate == 8) {
            const std::uint64_t nDateWord = Word(pDate);
            return nDateWord >= m_nStart && nDateWord <= m_nEnd;
        }
        return Compare(pDate, nDate, m_strStart) >= 0 && Compare(pDate, nDate, m_strEnd) <= 0;
    }

private:
    static std::uint64_t Word(const char* p) {
        const auto byte = [p](int i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
        return byte(0) << 56 | byte(1) << 48 | byte(2) << 40 | byte(3) << 32 | byte(4) << 24 | byte(5) << 16 |
               byte(6) << 8 | byte(7);
    }
    static int Compare(const char* pA, std::size_t nA, const CString& strB) {
        const std::size_t nB = static_cast<std::size_t>(strB.GetLength());
        const int c = std::memcmp(pA, static_cast<LPCSTR>(strB), nA < nB ? nA : nB);
        if (c != 0) return c;
        return nA < nB ? -1 : (nA > nB ? 1 : 0);
    }

    CString m_strStart;
    CString m_strEnd;
    bool m_bWords = false;  // both bounds have eight bytes: m_nStart and m_nEnd hold them
    std::uint64_t m_nStart = 0;
    std::uint64_t m_nEnd = 0;
};
