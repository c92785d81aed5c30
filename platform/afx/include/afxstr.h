// CString: a text of 8-bit characters in the ANSI code page.
//
// The length is kept apart from the bytes, so a CString may hold NUL bytes;
// operator LPCSTR gives the bytes followed by a terminating NUL, and C
// functions reading that pointer stop at the first NUL as usual. Comparisons
// are byte by byte, each byte unsigned, a shorter text that is a prefix of
// the longer one counting as smaller.
#pragma once

#include <cstdarg>
#include <string>

#include "afxver_.h"

class CORVANE_AFX_API CString {
public:
    CString() = default;
    CString(LPCSTR lpsz) : m_str(lpsz != nullptr ? lpsz : "") {}  // NOLINT: converts as the platform's does
    CString(LPCSTR lpch, int nLength) : m_str(lpch, nLength > 0 ? static_cast<std::size_t>(nLength) : 0) {}
    CString(char ch, int nRepeat = 1) : m_str(nRepeat > 0 ? static_cast<std::size_t>(nRepeat) : 0, ch) {}

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    operator LPCSTR() const { return m_str.c_str(); }  // NOLINT: the platform's implicit conversion

    char GetAt(int nIndex) const { return m_str.at(static_cast<std::size_t>(nIndex)); }
    char operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, char ch) { m_str.at(static_cast<std::size_t>(nIndex)) = ch; }

    // Byte-wise comparison: < 0, 0 or > 0.
    int Compare(LPCSTR lpsz) const;
    int Compare(const CString& str) const;

    CString& operator=(LPCSTR lpsz) {
        m_str.assign(lpsz != nullptr ? lpsz : "");
        return *this;
    }
    CString& operator+=(const CString& str) {
        m_str.append(str.m_str);
        return *this;
    }
    CString& operator+=(LPCSTR lpsz) {
        if (lpsz != nullptr) m_str.append(lpsz);
        return *this;
    }
    CString& operator+=(char ch) {
        m_str.push_back(ch);
        return *this;
    }

    // Parts of the text; counts and positions beyond the text are clamped to it.
    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;

    // Replaces the text with printf-style output of any length.
    void Format(LPCSTR lpszFormat, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCSTR lpszFormat, va_list args);

    // Direct access to the bytes: room for at least nMinBufLength characters
    // plus a NUL. ReleaseBuffer(-1) takes the length up to the first NUL,
    // ReleaseBuffer(n) sets it to n.
    LPSTR GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);

    // Replaces the text with, or appends, nLength bytes from lpch (NUL bytes included).
    void SetString(LPCSTR lpch, int nLength);
    void Append(LPCSTR lpch, int nLength);
    // Cuts the text to nNewLength bytes when it is longer.
    void Truncate(int nNewLength);

private:
    std::string m_str;
};

inline CString operator+(const CString& lhs, const CString& rhs) {
    CString s(lhs);
    s += rhs;
    return s;
}
inline CString operator+(const CString& lhs, LPCSTR rhs) {
    CString s(lhs);
    s += rhs;
    return s;
}
inline CString operator+(LPCSTR lhs, const CString& rhs) {
    CString s(lhs);
    s += rhs;
    return s;
}

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
