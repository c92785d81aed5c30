// The ledger texts of the bridge: ids, trimming, literals, and the tax card's
// number and type code as the ledger keeps them.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "LedgerText.h"

namespace bridge {
namespace {

// Both ends of int32 are covered, including the minimum, whose magnitude no positive int32 can
// hold.
TEST(IdText, IsPlainDecimalWithSignOnlyWhenNegative) {
    const struct {
        std::int32_t id;
        std::u16string text;
    } cases[] = {
        {0, u"0"},
        {1234, u"1234"},
        {-5, u"-5"},
        {std::numeric_limits<std::int32_t>::max(), u"2147483647"},
        {std::numeric_limits<std::int32_t>::min(), u"-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(IdText(c.id), c.text) << c.id;
}

// Only U+0020 is removed, and only at the ends. Tabs, line feeds, inner blanks and U+3000 stay,
// and an all-blank text becomes empty.
TEST(TrimBlanks, RemovesOnlyU0020AtEitherEnd) {
    const struct {
        std::u16string in, out;
    } cases[] = {
        {u"  Acme Ltd  ", u"Acme Ltd"},
        {u"a  b", u"a  b"},
        {u"   ", u""},
        {u"", u""},
        {u"\tx \t", u"\tx \t"},
        {u" \nx\n ", u"\nx\n"},
        {u"\u3000名\u3000", u"\u3000名\u3000"},  // the ideographic space is not a blank
    };
    for (const auto& c : cases) EXPECT_EQ(TrimBlanks(c.in), c.out);
}

// Doubling every quote keeps an injected quote inside the literal, so a single ' becomes four
// quotes, and the delete text stays part of the value.
TEST(QuotedLiteral, DoublesEveryQuoteSoTheValueCannotEndTheLiteral) {
    const struct {
        std::u16string in, out;
    } cases[] = {
        {u"", u"''"},
        {u"00012345", u"'00012345'"},
        {u"O'Brien", u"'O''Brien'"},
        {u"'", u"''''"},
        {u"x',cSBVCode='1", u"'x'',cSBVCode=''1'"},
        {u"1'; delete from salebillvouch; --", u"'1''; delete from salebillvouch; --'"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuotedLiteral(c.in), c.out);
}

// The text is 11 units long with a NUL after "12". The whole value is refused rather than quoted.
TEST(QuotedLiteral, RefusesANulThatWouldCutTheStatement) {
    EXPECT_EQ(QuotedLiteral(std::u16string(u"12\0' or 1=1", 11)), std::nullopt);
}

// Blanks, tabs and line feeds are skipped anywhere in the text, while a carriage return stops the
// reading. An optional sign, at most one decimal point and an exponent with digits are read. For
// example, "123 45" reads as 12345, and "1e" reads as 1.
TEST(LeadingNumber, ReadsTheNumberTheTextBeginsWith) {
    const struct {
        std::u16string text;
        double number;
    } cases[] = {
        {u"00012345", 12345},
        {u"12A", 12},
        {u"ABC", 0},
        {u"", 0},
        {u"123 45", 12345},
        {u" \t\n1\t2 3\n", 123},  // blanks, tabs and line feeds anywhere
        {u"\r12", 0},             // a carriage return is not skipped
        {u"-12", -12},
        {u"+7", 7},
        {u"- 3", -3},
        {u"-", 0},
        {u".", 0},
        {u".5", 0.5},
        {u"1.5", 1.5},
        {u"1.2.3", 1.2},  // one decimal point at most
        {u"12,345", 12},  // the same whatever the locale: a comma ends the number
        {u"1e3", 1000},
        {u"2E-1", 0.2},
        {u"1 e 2", 100},
        {u"1e", 1},  // an exponent needs digits
        {u"1e+", 1},
        {u"1ex", 1},
        {u"１２", 0},  // full-width digits are not digits
        {u"1e-400", 0},
        {u"0.000e999", 0},
        {u"00000000000000000000000000000000000000000000000000000000000000000000000001", 1},
    };
    for (const auto& c : cases) {
        const auto number = LeadingNumber(c.text);
        ASSERT_TRUE(number.has_value()) << std::string(c.text.begin(), c.text.end());
        EXPECT_DOUBLE_EQ(*number, c.number) << std::string(c.text.begin(), c.text.end());
        // No result may be negative zero, so "-" and "1e-400" must read as +0.
        EXPECT_FALSE(std::signbit(*number) && *number == 0);
    }
}

// An overflow yields no value rather than infinity. For example, 0.1e310 is 1e309, which is above
// the largest double, about 1.8e308.
TEST(LeadingNumber, HasNoValueBeyondTheRangeOfADouble) {
    EXPECT_EQ(LeadingNumber(u"1e400"), std::nullopt);
    EXPECT_EQ(LeadingNumber(u"-1e99999999999999999999"), std::nullopt);
    EXPECT_EQ(LeadingNumber(std::u16string(400, u'9')), std::nullopt);
    EXPECT_EQ(LeadingNumber(u"0.1e310"), std::nullopt);
}

// Only whole numbers from 0 to 99999999 are accepted, padded on the left to eight digits, so 1234
// becomes 00001234. Negative, fractional, infinite and NaN inputs give no value.
TEST(LedgerInvoiceNumber, FillsWithZerosToEightDigits) {
    const struct {
        double number;
        std::optional<std::u16string> text;
    } cases[] = {
        {0, u"00000000"},
        {1234, u"00001234"},
        {12345, u"00012345"},
        {12345678, u"12345678"},
        {99999999, u"99999999"},
        {100000000, std::nullopt},  // nine digits are never cut
        {-1, std::nullopt},
        {1.5, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LedgerInvoiceNumber(c.number), c.text) << c.number;
}

// The ten are counted in code points, not UTF-16 units. Nine digits plus the emoji make ten, so
// the X is dropped even though the kept text is eleven units long.
TEST(LedgerTypeCode, KeepsTheFirstTenCharacters) {
    const std::u16string emoji = u"\U0001F600";  // one character, two UTF-16 units
    const struct {
        std::u16string code, kept;
    } cases[] = {
        {u"", u""},
        {u"144", u"144"},
        {u"1234567890", u"1234567890"},
        {u"1234567890ABC", u"1234567890"},
        {u"一二三四五六七八九十百", u"一二三四五六七八九十"},
        {u"123456789" + emoji + u"X", u"123456789" + emoji},
    };
    for (const auto& c : cases) EXPECT_EQ(LedgerTypeCode(c.code), c.kept);
}

}  // namespace
}  // namespace bridge
