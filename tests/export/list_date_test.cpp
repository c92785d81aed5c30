#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ListDate.h"

namespace {

std::string Normalize(const std::string& token) {
    char szDate[LIST_TOKEN_SIZE] = {};
    std::memcpy(szDate, token.data(), token.size());
    int n = NormalizeListDate(szDate, static_cast<int>(token.size()));
    EXPECT_EQ(szDate[n], '\0');
    return std::string(szDate, n);
}

TEST(ListDateTest, DateRule) {
    struct Case {
        const char* token;
        const char* date;
    };
    const Case cases[] = {
        {"20060115", "20060115"},  // eight bytes: unchanged
        {"2006-1-1", "2006-1-1"},  // eight bytes, whatever they are
        {"abcdefgh", "abcdefgh"},    {"060115", "20060115"},
        {"991231", "19991231"},      {"800101", "19800101"},
        {"791231", "20791231"},      {"60115", "20060115"},       // a lost leading zero
        {"50109", "20050109"},       {"2006-01-15", "20002006"},  // only the leading number 2006 is read
        {"0", "20000000"},           {"+60115", "20060115"},
        {"-5", "19999995"},  // r = -5 with the sign of v
        {"-999999", "19000001"},     {"1231", "20001231"},
        {"123456789", "19456789"},    // yy = 12345: 80 or more
        {"2147483647", "19483647"},   // the largest 32-bit value
        {"-2147483648", "19516352"},  // the smallest
        {"0601150", "20601150"},      // seven digits: yy = 60, r = 601150
    };
    for (const Case& c : cases) EXPECT_EQ(Normalize(c.token), c.date) << c.token;
}

// No number to work with: the token is left as the list spelled it.
TEST(ListDateTest, TokensWithoutAUsableNumberStayAsTheyAre) {
    for (const char* token : {"", "abc", "-", "+", "Jan-06", "\xC8\xD5\xC6\xDA", "2147483648", "-2147483649",
                              "99999999999", "999999999999999"}) {
        EXPECT_EQ(Normalize(token), token);
    }
}

}  // namespace
