/*
 * Compacts a line in place in one pass. nOut never passes i, so moving a word and writing a
 * separator only ever overwrite bytes already read.
 */
#include "LineShortening.h"

#include <algorithm>
#include <cstring>

std::size_t ShortenLine(char* pLine, std::size_t nLength, const LINE_SHORTENING& rule) {
    std::size_t nOut = 0;
    int nWords = 0;
    std::size_t i = 0;
    while (i < nLength) {
        if (pLine[i] == '\0') {
            pLine[nOut++] = '\0';  // the line ends here for the scan
            break;
        }
        if (rule.pfnIsSeparator(pLine[i])) {
            while (i < nLength && rule.pfnIsSeparator(pLine[i])) ++i;
            pLine[nOut++] = rule.cSeparator;
            // With all nWords words in and no rest to shorten, the separator after them is the
            // last byte kept. Example: nWords 2, nWordMax 4, "ab   cdefgh x" gives "ab cdef ",
            // length 8.
            if (nWords == rule.nWords && rule.pfnShortenRest == nullptr) break;  // nothing more counts
            continue;
        }
        // A word past the counted ones hands the rest, from i on, to pfnShortenRest.
        if (nWords == rule.nWords)
            return rule.pfnShortenRest != nullptr ? rule.pfnShortenRest(pLine, nOut, i, nLength) : nOut;
        const std::size_t nStart = i;
        while (i < nLength && pLine[i] != '\0' && !rule.pfnIsSeparator(pLine[i])) ++i;
        const std::size_t nKeep = std::min(i - nStart, rule.nWordMax);
        std::memmove(pLine + nOut, pLine + nStart, nKeep);
        nOut += nKeep;
        ++nWords;
    }
    return nOut;
}
