// Shortening the start of a line that has not ended yet, for the readers of
// the list and of the comma text: a line longer than a reader's piece is
// cut down to what its scan can still use, so that memory stays bounded
// whatever a line's length.
#pragma once

#include <cstddef>

// How a text's lines are scanned, as far as shortening them must know.
struct LINE_SHORTENING {
    bool (*pfnIsSeparator)(char c);  // the bytes between words
    char cSeparator;                 // what a run of them becomes
    int nWords;                      // the words the scan reads
    std::size_t nWordMax;            // the most of a word that can still make a difference
    // What follows the words, from pLine[i] (not a separator or NUL), made
    // short from pLine + nOut on; answers the new length. Null when nothing
    // after the words counts.
    std::size_t (*pfnShortenRest)(char* pLine, std::size_t nOut, std::size_t i, std::size_t nLength);
};

// Shortens the nLength bytes at pLine, the start of a line without LF, to
// bytes that, followed by the rest of the line, scan the same: separator
// runs become one cSeparator, a word keeps at most nWordMax bytes, nothing
// after a NUL counts, and after the words only what pfnShortenRest keeps.
// Answers the new length.
std::size_t ShortenLine(char* pLine, std::size_t nLength, const LINE_SHORTENING& rule);
