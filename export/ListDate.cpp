#include "ListDate.h"

#include <cstdint>

#include "NumberText.h"

int NormalizeListDate(char (&szDate)[LIST_TOKEN_SIZE], int nLength) {
    if (nLength == 8) return nLength;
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
