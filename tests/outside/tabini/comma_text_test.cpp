/*
 * Checks tabini::CommaLine, which writes a BookInvoice as one comma-separated line of eight fields
 * ending in CRLF. When a field would not read back whole, it refuses by answering false. Valid()
 * is the baseline that each refusal case alters in a single field.
 */
#include "CommaText.h"

#include <gtest/gtest.h>

namespace {

taxcard::BookInvoice Valid() {
    taxcard::BookInvoice invoice;
    invoice.typeCode = "1100061140";
    invoice.number = 12;
    invoice.issueDate = "2006-01-15";
    invoice.clientTaxCode = "310101123456789";
    invoice.amount = "-954.99";
    invoice.tax = "-124.15";
    invoice.rate = "0.015";
    return invoice;
}

TEST(CommaTextTest, WritesTheFieldsInTheDeclarationsOrder) {
    EXPECT_EQ(tabini::CommaLine(Valid()),
              "1100061140,12,2006-01-15,310101123456789,-954.99,-124.15,0.015,0\r\n");
}

TEST(CommaTextTest, RefusesFieldsThatWouldNotReadBackWhole) {
    // An empty type code, a comma and a tab are all refused. So are a type code of 24 bytes and a
    // tax code of 32, one byte past the longest values accepted below.
    const std::pair<const char*, void (*)(taxcard::BookInvoice&)> cases[] = {
        {"empty type code", [](taxcard::BookInvoice& i) { i.typeCode.clear(); }},
        {"comma in amount", [](taxcard::BookInvoice& i) { i.amount = "1,954.99"; }},
        {"tab in date", [](taxcard::BookInvoice& i) { i.issueDate = "2006-01\t15"; }},
        {"type code of 24 bytes", [](taxcard::BookInvoice& i) { i.typeCode = std::string(24, '1'); }},
        {"tax code of 32 bytes", [](taxcard::BookInvoice& i) { i.clientTaxCode = std::string(32, '9'); }},
    };
    for (const auto& [name, change] : cases) {
        taxcard::BookInvoice invoice = Valid();
        change(invoice);
        EXPECT_FALSE(tabini::CommaLine(invoice)) << name;
    }
    taxcard::BookInvoice longest = Valid();
    longest.typeCode = std::string(23, '1');
    longest.clientTaxCode = std::string(31, '9');
    EXPECT_TRUE(tabini::CommaLine(longest));
}

}  // namespace
