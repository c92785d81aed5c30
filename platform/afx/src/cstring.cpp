/*
 * Implements CString's byte-wise comparison, its part operations, printf-style formatting and
 * raw-buffer access over the std::string member. Part operations clamp every count and position to
 * the text, so any int, negative or too large, gives a valid text, possibly empty.
 */
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "afxexcept.h"
#include "afxstr.h"

namespace {

// Byte-wise, each byte unsigned, a prefix counting as smaller.
int CompareBytes(const char* a, std::size_t na, const char* b, std::size_t nb) {
    // memcmp compares bytes as unsigned char, so 0x80 sorts after 0x7F; only the sign is kept, as
    // -1 or 1.
    int c = std::memcmp(a, b, std::min(na, nb));
    if (c != 0) return c < 0 ? -1 : 1;
    // Equal over the shorter length, so the shorter text is smaller: "ab" against "abc" gives -1.
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

}  // namespace

int CString::Compare(LPCSTR lpsz) const {
    // A null pointer compares as the empty text, so Compare(nullptr) on an empty CString gives 0.
    if (lpsz == nullptr) lpsz = "";
    return CompareBytes(m_str.data(), m_str.size(), lpsz, std::strlen(lpsz));
}

int CString::Compare(const CString& str) const {
    return CompareBytes(m_str.data(), m_str.size(), str.m_str.data(), str.m_str.size());
}

CString CString::Left(int nCount) const {
    // Clamping in long long avoids overflow: Left(-3) gives "" and Left(99) of "abc" gives "abc".
    std::size_t n = std::clamp<long long>(nCount, 0, static_cast<long long>(m_str.size()));
    return CString(m_str.data(), static_cast<int>(n));
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const {
    long long size = static_cast<long long>(m_str.size());
    long long first = std::clamp<long long>(nFirst, 0, size);
    // The count is clamped to what is left after first: Mid(2, 10) of "abcd" gives "cd".
    long long count = std::clamp<long long>(nCount, 0, size - first);
    return CString(m_str.data() + first, static_cast<int>(count));
}

CString CString::Right(int nCount) const {
    long long size = static_cast<long long>(m_str.size());
    long long count = std::clamp<long long>(nCount, 0, size);
    // The last count bytes: Right(2) of "abcd" starts at offset 4 - 2 = 2.
    return CString(m_str.data() + (size - count), static_cast<int>(count));
}

void CString::Format(LPCSTR lpszFormat, ...) {
    va_list args;
    va_start(args, lpszFormat);
    FormatV(lpszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCSTR lpszFormat, va_list args) {
    va_list measure;
    // vsnprintf consumes the va_list it reads, so the measuring call gets a copy and args stays
    // usable for the writing call.
    va_copy(measure, args);
    int n = std::vsnprintf(nullptr, 0, lpszFormat, measure);
    va_end(measure);
    // A format error leaves the text empty.
    if (n < 0) {
        m_str.clear();
        return;
    }
    // One extra byte for vsnprintf's terminating NUL, cut off again by the resize below.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), lpszFormat, args);
    out.resize(static_cast<std::size_t>(n));
    m_str.swap(out);
}

LPSTR CString::GetBuffer(int nMinBufLength) {
    // Only grows; a smaller request keeps the current text and length.
    if (nMinBufLength > GetLength()) m_str.resize(static_cast<std::size_t>(nMinBufLength));
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength) {
    std::size_t n = nNewLength < 0 ? std::strlen(m_str.c_str()) : static_cast<std::size_t>(nNewLength);
    // Never lengthens: a length beyond the current size keeps the size.
    m_str.resize(std::min(n, m_str.size()));
}

void CString::SetString(LPCSTR lpch, int nLength) {
    m_str.assign(lpch, nLength > 0 ? static_cast<std::size_t>(nLength) : 0);
}

void CString::Append(LPCSTR lpch, int nLength) {
    if (nLength <= 0) return;
    // A length must stay within int, as GetLength() answers it.
    if (static_cast<std::size_t>(nLength) > static_cast<std::size_t>(INT_MAX) - m_str.size()) {
        AfxThrowMemoryException();
    }
    m_str.append(lpch, static_cast<std::size_t>(nLength));
}

void CString::Truncate(int nNewLength) {
    if (nNewLength >= 0 && static_cast<std::size_t>(nNewLength) < m_str.size()) {
        m_str.resize(static_cast<std::size_t>(nNewLength));
    }
}
