#include <clocale>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "ListRate.h"
#include "ListScan.h"
#include "NumberText.h"
#include "scratch_dir.h"

namespace {

// The rate text of two tokens; the rate of the same tokens inside a padded
// line (followed by digits that must not be read) has to be the same.
std::string Rate(const std::string& amount, const std::string& tax) {
    const double rate = ListRate(amount.data(), amount.size(), tax.data(), tax.size());
    const std::string paddedAmount = amount + std::string(LIST_TOKEN_SIZE, '9');
    const std::string paddedTax = tax + std::string(LIST_TOKEN_SIZE, '9');
    EXPECT_EQ(ListRatePadded(paddedAmount.data(), amount.size(), paddedTax.data(), tax.size()), rate)
        << amount << " " << tax;
    char szRate[RATE_TEXT_SIZE];
    int n = FormatRate(rate, szRate);
    char szPadded[RATE_TEXT_SIZE];
    const int nPadded =
        FormatListRatePadded(paddedAmount.data(), amount.size(), paddedTax.data(), tax.size(), szPadded);
    EXPECT_EQ(std::string(szPadded, nPadded), std::string(szRate, n)) << amount << " " << tax;
    return std::string(szRate, n);
}

TEST(ListRateTest, RateTable) {
    struct Case {
        const char* amount;
        const char* tax;
        const char* rate;
    };
    const Case cases[] = {
        {"100.00", "17.00", "0.17"},    {"-100.00", "-17.00", "0.17"}, {"100.00", "-17.00", "0.00"},
        {"100.00", "150.00", "0.00"},   {"0.00", "17.00", "0.00"},     {"0.004", "0.001", "0.00"},
        {"0.006", "0.003", "0.50"},     {"100", "0.5", "0.01"},    // 0.005: the lower bound is in
        {"100", "0.4", "0.00"},         {"100", "100.5", "1.00"},  // 1.005: the upper bound is in
        {"100", "100.6", "0.00"},       {"100.00", "6.00", "0.06"},    {"980.50", "166.69", "0.17"},
        {"1,234.50", "209.87", "0.00"},  // amount reads as 1: rate 209.87 is out of range
        {"1000", "1,7", "0.00"},        {"abc", "17", "0.00"},         {"100", "x", "0.00"},
        {"1e2", "1.7e1", "0.17"},       {"+100.", ".17e2", "0.17"},    {"100元", "17元", "0.17"},
        {"0x64", "0x11", "0.00"},  // hexadecimal is not decimal: 0x64 reads as 0
        {"inf", "1", "0.00"},           {"nan", "nan", "0.00"},        {"1e999", "1e998", "0.00"},
        {"1e-999", "1", "0.00"},        {"-1e999", "1e999", "0.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(Rate(c.amount, c.tax), c.rate) << c.amount << " " << c.tax;

    // Amounts with two decimals, read a word at a time in a padded line, up
    // to 13 digits before the point; longer ones and near misses as before.
    const Case hundredths[] = {
        {"1234567890123.45", "209876543210.01", "0.17"},
        {"12345678901234.56", "2098765432101.23", "0.17"},
        {"0000000000100.00", "17.00", "0.17"},
        {"0.01", "0.00", "0.00"},
        {"9.99", "1.70", "0.17"},
        {"1.2.34", "0.17", "0.14"},
        {"12a.34", "2.10", "0.18"},
        {"100.0x", "17.00", "0.17"},
        {".50", ".08", "0.16"},
        // Halfway in decimal: the binary value decides, as printf does.
        {"8.00", "1.00", "0.12"},
        {"8.00", "3.00", "0.38"},
        {"200.00", "1.00", "0.01"},
        {"200.00", "201.00", "1.00"},
        {"199.99", "1.00", "0.01"},
        {"200.01", "1.00", "0.00"},
        {"200.00", "201.01", "0.00"},
        {"10995116277.76", "1869169767.22", "0.17"},  // 2^40 hundredths: read as doubles
    };
    for (const Case& c : hundredths) EXPECT_EQ(Rate(c.amount, c.tax), c.rate) << c.amount << " " << c.tax;
}

// Amounts in hundredths, divided in integers: the same text as the rate in
// doubles, near and at every halfway point.
TEST(ListRateTest, HundredthsDividedInIntegersAsInDoubles) {
    std::mt19937_64 random(7);
    auto text = [](std::uint64_t nHundredths) {
        return std::to_string(nHundredths / 100) + "." + std::to_string(nHundredths / 10 % 10) +
               std::to_string(nHundredths % 10);
    };
    for (int i = 0; i < 50000; ++i) {
        const std::uint64_t nAmount = 1 + random() % (i % 2 == 0 ? 100000 : 1000000000000);
        // A tax at or next to k / 200 of the amount, where the rate lies
        // halfway between two hundredths.
        const std::uint64_t k = random() % 203;
        std::uint64_t nTax = nAmount * k / 200 + random() % 3;
        if (nTax > 0) --nTax;
        Rate(text(nAmount), text(nTax));
    }
}

TEST(ListRateTest, LeadingNumbers) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"", 0.0},
        {"-", 0.0},
        {".", 0.0},
        {"-.5", -0.5},
        {"1.", 1.0},
        {"2e", 2.0},
        {"2e+", 2.0},
        {"2E-1x", 0.2},
        {"007", 7.0},
        {"12.5.6", 12.5},
        {"1e400", std::numeric_limits<double>::infinity()},
        {"-1e400", -std::numeric_limits<double>::infinity()},
        {"1e-400", 0.0},
        {"-0.001e-400", 0.0},
        {"12345678901234567890123", 12345678901234567890123.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadLeadingDouble(c.text, std::strlen(c.text)), c.value) << c.text;
    }
    auto readInt = [](const std::string& text, std::int32_t* v) {
        return ReadLeadingInt32(text.data(), text.size(), v);
    };
    std::int32_t v = 0;
    EXPECT_TRUE(readInt("-2147483648x", &v));
    EXPECT_EQ(v, INT32_MIN);
    EXPECT_TRUE(readInt("2147483647", &v));
    EXPECT_EQ(v, INT32_MAX);
    EXPECT_FALSE(readInt("2147483648", &v));
    EXPECT_FALSE(readInt(std::string(40, '0') + "9999999999", &v));
    EXPECT_TRUE(readInt(std::string(40, '0') + "12", &v));  // leading zeros do not overflow
    EXPECT_EQ(v, 12);
    EXPECT_FALSE(readInt("+-1", &v));
    EXPECT_FALSE(readInt(" 1", &v));  // tokens hold no blanks; a blank is not a number
}

// The two decimals are those printf gives in the C locale, ties included.
TEST(ListRateTest, FormatMatchesPrintfTwoDecimals) {
    std::mt19937_64 random(20060115);
    std::uniform_real_distribution<double> rates(0.0, 1.01);
    auto check = [](double r) {
        char szRate[RATE_TEXT_SIZE];
        char want[64];
        std::snprintf(want, sizeof want, "%.2f", r);
        FormatRate(r, szRate);
        EXPECT_STREQ(szRate, want) << r;
    };
    for (int i = 0; i < 200000; ++i) check(rates(random));
    for (double r : {0.0, 0.005, 0.015, 0.125, 0.135, 0.165, 0.175, 0.625, 1.005, 1.0}) check(r);
    for (int cents = 0; cents <= 1000; ++cents) check(cents / 1000.0);
}

// A locale whose numbers have a decimal comma, made current for LC_NUMERIC
// for the object's lifetime; Active() is false where there is none.
class CommaLocale {
public:
    explicit CommaLocale(const corvane::test::ScratchDir& dir) {
#if defined(_WIN32)
        (void)dir;
        active_ = std::setlocale(LC_NUMERIC, "German_Germany.1252") != nullptr;
#else
        std::string command = "localedef -i de_DE -f UTF-8 " + dir.File("de_DE.UTF-8") + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return;
        setenv("LOCPATH", dir.path().c_str(), 1);
        active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
#endif
    }
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, "C");
#if !defined(_WIN32)
        unsetenv("LOCPATH");
#endif
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool Active() const { return active_; }

private:
    bool active_ = false;
};

// A caller whose locale writes a decimal comma gets the same rates: the
// library reads and writes numbers without the C library's locale.
TEST(ListRateTest, CallerLocaleDoesNotChangeNumbers) {
    corvane::test::ScratchDir dir("locale");
    CommaLocale locale(dir);
    if (!locale.Active()) GTEST_SKIP() << "no locale with a decimal comma here";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 0.17);
    EXPECT_STREQ(probe, "0,17");  // the C library now writes a comma

    EXPECT_EQ(Rate("100.00", "17.00"), "0.17");
    EXPECT_EQ(Rate("100,00", "17,00"), "0.17");  // 100 and 17: the comma stops the number
    EXPECT_EQ(ReadLeadingDouble("2.5", 3), 2.5);
}

}  // namespace
