#include "ListDate.h"

#include <cstdint>
#include <cstring>

#include "NumberText.h"

int NormalizeListDate(char (&szDate)[LIST_TOKEN_SIZE], int nLength) {
    if (nLength == 8) return nLength;
    if (nLength == 6) {
        // yymmdd, the usual short date: v % 1000000 is v itself and v / 10000
        // is yy, so the rule only puts the century in front. The six bytes
        // as one word, with two '0' bytes after them.
        std::uint64_t nWord = 0;
        std::memcpy(&nWord, "00000000", 8);
        std::memcpy(&nWord, szDate, 6);
        if (AreEightDigits(nWord)) {
            const bool b19 = (szDate[0] - '0') * 10 + (szDate[1] - '0') >= 80;
            szDate[0] = b19 ? '1' : '2';
            szDate[1] = b19 ? '9' : '0';
            std::memcpy(szDate + 2, &nWord, 6);
            szDate[8] = '\0';
            return 8;
        }
    }
    std::int32_t v = 0;
    if (!ReadLeadingInt32(szDate, static_cast<std::size_t>(nLength), &v)) return nLength;
    const std::int32_t yy = v / 10000;
    const std::int32_t r = v % 1000000;
    // |r| < 1000000, so the date lies in 19000000..20999999: always eight digits.
    std::int32_t date = r + (yy >= 80 ? 19000000 : 20000000);
    for (int i = 7; i >= 0; --i) {
        szDate[i] = static_cast<char>('0' + date % 10);
        date /= 10;
    }
    szDate[8] = '\0';
    return 8;
}
