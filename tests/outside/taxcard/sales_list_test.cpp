/*
 * Tests SalesListText, which renders book invoices as CR LF text for a declaration export.
 * InvoiceRows reads that text back the way the export scans it and keeps only the lines that yield
 * nine tokens. The tests can then check that each invoice gives exactly one such row and that
 * headers or summaries give none.
 */
#include "SalesList.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

namespace taxcard {
namespace {

// Builds an invoice with the sample totals. Only the date, number, client tax code and void flag
// vary.
BookInvoice Invoice(const std::string& date, long number, const std::string& taxCode, bool voided) {
    BookInvoice invoice;
    invoice.typeCode = "1100061140";
    invoice.number = number;
    invoice.issueDate = date;
    invoice.clientTaxCode = taxCode;
    invoice.amount = "954.99";
    invoice.tax = "124.15";
    invoice.rate = "0.13";
    invoice.voided = voided;
    return invoice;
}

using Tokens = std::vector<std::string>;

// The lines of the list that give all nine tokens when scanned as the
// declaration export scans them.
std::vector<Tokens> InvoiceRows(const std::string& text) {
    std::vector<Tokens> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline keeps the CR of a CR LF ending, so a trailing CR on each line proves the line
        // endings.
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << "every line ends in CR LF";
        char t[9][24];
        // The field widths keep each token inside its 24-byte buffer. A line that scans into fewer
        // than nine tokens is not an invoice row.
        if (std::sscanf(line.c_str(), "%15s%23s%23s%15s%23s%23s%23s%23s%23s", t[0], t[1], t[2], t[3], t[4],
                        t[5], t[6], t[7], t[8]) == 9)
            rows.emplace_back(std::begin(t), std::end(t));
    }
    return rows;
}

TEST(SalesListTest, EveryInvoiceIsOneNineTokenRowAndNothingElseIs) {
    const std::string text = SalesListText(
        {Invoice("2006-01-15", 7, "310101123456789", false), Invoice("2006-01-16", 8, "", true)},
        "110108000000016", "");
    const auto rows = InvoiceRows(text);
    ASSERT_EQ(rows.size(), 2u);
    // The number is padded to eight digits and the date loses its dashes. The last token is amount
    // plus tax: 954.99 + 124.15 = 1079.14.
    EXPECT_EQ(rows[0], (Tokens{"1", "1100061140", "00000007", "20060115", "310101123456789",
                               "110108000000016", "954.99", "124.15", "1079.14"}));
    // Voided: marked "#"; a client without a tax code gets fifteen zeros.
    EXPECT_EQ(rows[1][0], "#2");
    EXPECT_EQ(rows[1][4], "000000000000000");
    // The summary totals cover the valid invoice only. Counting the voided one too would have
    // given 1909.98.
    EXPECT_NE(text.find("valid amount 954.99 tax 124.15"), std::string::npos);
}

TEST(SalesListTest, KeepsOneMonthWhenAsked) {
    // The month filter "200602" keeps the February invoice and drops the one of 31 January.
    const std::string text = SalesListText({Invoice("2006-01-31", 1, "310101123456789", false),
                                            Invoice("2006-02-01", 2, "310101123456789", false)},
                                           "110108000000016", "200602");
    const auto rows = InvoiceRows(text);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], "00000002");
}

TEST(SalesListTest, AnEmptyBookGivesNoRows) {
    EXPECT_TRUE(InvoiceRows(SalesListText({}, "110108000000016", "")).empty());
}

}  // namespace
}  // namespace taxcard
