#include "ListReader.h"

#include <cstring>

namespace {

// The end of the last LF in the n bytes at p, or 0 when they have none.
std::size_t AfterLastLf(const char* p, std::size_t n) {
    while (n > 0 && p[n - 1] != '\n') --n;
    return n;
}

}  // namespace

CListReader::CListReader(CFile& list, PFN_SHORTEN_LINE pfnShortenLine)
    : m_list(list),
      m_pfnShortenLine(pfnShortenLine),
      m_pCarry(std::make_unique_for_overwrite<char[]>(kPiece)) {}

BOOL CListReader::Next(char* pBuffer, LIST_PIECE& piece) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_bEnd) return FALSE;
        std::size_t n = m_nCarry;
        std::memcpy(pBuffer, m_pCarry.get(), n);
        m_nCarry = 0;
        const std::size_t nRead = m_list.Read(pBuffer + n, kPiece - n);
        n += nRead;
        // The scan looks past the text: never at bytes no one wrote.
        std::memset(pBuffer + n, 0, LIST_LINE_SLACK);
        if (nRead == 0) {
            m_bEnd = true;
            if (n == 0) return FALSE;
            piece = {m_nNext++, 0, n};  // the last line, without LF
            return TRUE;
        }
        const std::size_t nLines = AfterLastLf(pBuffer, n);
        if (nLines == 0) {
            // Part of one line only: read on after it. A line that fills the
            // piece keeps only what can still become one of its tokens.
            if (n == kPiece) n = m_pfnShortenLine(pBuffer, n);
            std::memcpy(m_pCarry.get(), pBuffer, n);
            m_nCarry = n;
            continue;
        }
        m_nCarry = n - nLines;
        std::memcpy(m_pCarry.get(), pBuffer + nLines, m_nCarry);
        piece = {m_nNext++, nLines, 0};
        return TRUE;
    }
}

void CListReader::Stop() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bEnd = true;
}
