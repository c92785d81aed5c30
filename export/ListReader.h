// Cuts a text file (a list, a comma text) into pieces of whole lines for
// the threads that convert them: each call hands out the next piece with
// its number in the text's order. A line longer than a piece is shortened
// first, by the text's own rule, so memory stays bounded however long a
// line is.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

#include <afx.h>

#include "ListScan.h"

class CListReader {
public:
    // A piece is at most kPiece bytes; a buffer for one needs kBufferSize,
    // room for the scan to look past the end.
    static constexpr std::size_t kPiece = 256 * 1024;
    static constexpr std::size_t kBufferSize = kPiece + LIST_LINE_SLACK;
    static_assert(LIST_SHORT_LINE < kPiece);

    // pfnShortenLine shortens the start of a line that fills a piece, to
    // fewer than kPiece bytes that read the same followed by the rest.
    typedef std::size_t (*PFN_SHORTEN_LINE)(char* pLine, std::size_t nLength);
    CListReader(CFile& list, PFN_SHORTEN_LINE pfnShortenLine);
    CListReader(const CListReader&) = delete;
    CListReader& operator=(const CListReader&) = delete;

    struct LIST_PIECE {
        std::size_t nSequence;  // 0 for the first piece, and so on
        std::size_t nLines;     // bytes of complete lines, the last ending in LF
        std::size_t nLastLine;  // after them, at the list's end: a last line without LF
    };
    // Fills pBuffer (kBufferSize bytes) with the next piece. FALSE past the
    // list's end, or once Stop was called. Throws CFileException when the
    // list cannot be read. Safe to call from several threads.
    BOOL Next(char* pBuffer, LIST_PIECE& piece);
    // Makes every later Next answer FALSE.
    void Stop();

private:
    std::mutex m_mutex;
    CFile& m_list;
    PFN_SHORTEN_LINE m_pfnShortenLine;
    // The start of a line that the last piece cut, read again first.
    std::unique_ptr<char[]> m_pCarry;
    std::size_t m_nCarry = 0;
    std::size_t m_nNext = 0;
    bool m_bEnd = false;
};
