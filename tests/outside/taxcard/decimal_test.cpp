/*
 * Tests the exact decimal type. Parse accepts only plain signed digits with at most one point and
 * gives an empty result for anything else, and ToText prints the shortest form or pads to a
 * requested scale. Add, Subtract and Multiply give an empty result instead of overflowing.
 * Comparison goes by value, so the scale a number is written with does not matter.
 */
#include "Decimal.h"

#include <gtest/gtest.h>

namespace taxcard {
namespace {

TEST(DecimalTest, ParsesPlainDecimalTextOnly) {
    struct Case {
        const char* text;
        const char* asText;  // nullptr: refused
    };
    const Case cases[] = {
        {"0", "0"},
        {"12.50", "12.5"},
        {"-0.06", "-0.06"},
        {"+7", "7"},
        {".5", "0.5"},
        {"3.", "3"},
        {"000123", "123"},
        {"", nullptr},
        {"-", nullptr},
        {".", nullptr},
        {"1e5", nullptr},
        {" 1", nullptr},
        {"1 ", nullptr},
        {"1.2.3", nullptr},
        {"1,5", nullptr},
        {"12345678901234567890123456789012345678", nullptr},  // more digits than the card keeps
    };
    for (const Case& c : cases) {
        auto parsed = Decimal::Parse(c.text);
        // A null expectation means Parse must give an empty result. Otherwise the value must exist
        // and print back normalized: "000123" becomes "123", "3." becomes "3" and ".5" becomes
        // "0.5".
        if (c.asText == nullptr) {
            EXPECT_FALSE(parsed) << c.text;
        } else {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(parsed->ToText(), c.asText) << c.text;
        }
    }
}

TEST(DecimalTest, ArithmeticIsExact) {
    const Decimal a = *Decimal::Parse("0.1"), b = *Decimal::Parse("0.2");
    // 0.1 + 0.2 compares equal to 0.3 exactly, which binary floating point would not give.
    EXPECT_EQ(*Add(a, b), *Decimal::Parse("0.3"));
    EXPECT_EQ(Multiply(*Decimal::Parse("3"), *Decimal::Parse("33.33"))->ToText(2), "99.99");
    EXPECT_EQ(Subtract(*Decimal::Parse("100"), *Decimal::Parse("99.99"))->ToText(), "0.01");
    // ShiftedRight(2) divides by one hundred by moving the point. 13 becomes 0.13, and 1.5 becomes
    // 0.015, which keeps its third decimal instead of rounding to the scale asked of ToText.
    EXPECT_EQ(Decimal::Parse("13")->ShiftedRight(2).ToText(2), "0.13");
    EXPECT_EQ(Decimal::Parse("1.5")->ShiftedRight(2).ToText(2), "0.015");
}

TEST(DecimalTest, ComparesByValueAcrossScalesAndSigns) {
    EXPECT_EQ(*Decimal::Parse("1.50"), *Decimal::Parse("1.5"));
    EXPECT_LT(*Decimal::Parse("-2"), *Decimal::Parse("-1.99"));
    EXPECT_LT(*Decimal::Parse("-0.01"), *Decimal::Parse("0"));
    EXPECT_GT(*Decimal::Parse("100000000000000000000000000000000000"), *Decimal::Parse("0.000001"));
    EXPECT_EQ(Decimal::Parse("-5.25")->Abs().ToText(), "5.25");
}

TEST(DecimalTest, RefusesResultsBeyondItsDigits) {
    const Decimal big = *Decimal::Parse("999999999999999999999999");
    // Twenty-four nines squared needs forty-eight digits. Thirty-six nines plus one needs
    // thirty-seven, one more than the thirty-six-digit number that parses in the comparison test.
    // Both are refused as empty results.
    EXPECT_FALSE(Multiply(big, big));
    EXPECT_FALSE(Add(*Decimal::Parse("999999999999999999999999999999999999"), *Decimal::Parse("1")));
}

TEST(DecimalTest, TextKeepsAtLeastTheScaleAsked) {
    // ToText(scale) pads to at least that scale but never cuts digits, so 0.125 stays 0.125 at
    // scale 2. SignificantScale counts the decimals left after trailing zeros drop: 12.3400 gives
    // 2.
    EXPECT_EQ(Decimal::Parse("1000")->ToText(2), "1000.00");
    EXPECT_EQ(Decimal::Parse("-0.5")->ToText(2), "-0.50");
    EXPECT_EQ(Decimal::Parse("0.125")->ToText(2), "0.125");
    EXPECT_EQ(Decimal::Parse("12.3400")->ToText(), "12.34");
    EXPECT_EQ(Decimal::Parse("12.3400")->SignificantScale(), 2);
}

}  // namespace
}  // namespace taxcard
