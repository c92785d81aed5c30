/*
 * Tests CheckInvoice, which turns an InvoiceDraft into either an AcceptedInvoice carrying the rate
 * and the summed amount and tax, or a Refusal with a return code and a reason. Each test starts
 * from SampleDraft, changes one thing and checks the result. kInvoiceMalformed means missing or
 * bad data, kAmountsDisagree means sums outside their tolerance, and kIssued means the draft was
 * accepted. Worked numbers pin the tolerances, tax-inclusive lines, rates given as percentages or
 * fractions, credit lines with negative amounts, and overflow.
 */
#include "InvoiceRules.h"

#include <functional>

#include <gtest/gtest.h>

#include "ReturnCodes.h"
#include "sample_invoice.h"

namespace taxcard {
namespace {

using test::D;
using test::SampleDraft;

// Reduces a check to one number, the refusal's retCode or kIssued for an accepted draft, so the
// tables can compare a single value per case.
long RetCodeOf(const InvoiceDraft& draft) {
    const auto result = CheckInvoice(draft);
    if (const auto* refusal = std::get_if<Refusal>(&result)) return refusal->retCode;
    return kIssued;
}

TEST(InvoiceRulesTest, AcceptsACompleteInvoiceAndSumsIt) {
    const auto result = CheckInvoice(SampleDraft());
    ASSERT_TRUE(std::holds_alternative<AcceptedInvoice>(result));
    const auto& accepted = std::get<AcceptedInvoice>(result);
    // The draft's rate 13 comes back as 0.13. The amount is 855.00 + 99.99 = 954.99 and the tax is
    // 111.15 + 13.00 = 124.15.
    EXPECT_EQ(accepted.rate.ToText(2), "0.13");
    EXPECT_EQ(accepted.amount.ToText(2), "954.99");
    EXPECT_EQ(accepted.tax.ToText(2), "124.15");
}

TEST(InvoiceRulesTest, RefusesMissingOrMalformedDataWith4001) {
    // Each entry breaks one field of an otherwise valid sample. For the tax code, fifteen
    // upper-case characters pass, while eleven characters, a blank or lower-case letters are
    // refused.
    const std::pair<const char*, std::function<void(InvoiceDraft&)>> cases[] = {
        {"no client name", [](InvoiceDraft& d) { d.clientName = "  "; }},
        {"unknown kind", [](InvoiceDraft& d) { d.kind = 1; }},
        {"special without tax code", [](InvoiceDraft& d) { d.clientTaxCode.clear(); }},
        {"tax code too short", [](InvoiceDraft& d) { d.clientTaxCode = "31010112345"; }},
        {"tax code with a blank", [](InvoiceDraft& d) { d.clientTaxCode = "310101 23456789"; }},
        {"tax code in lower case", [](InvoiceDraft& d) { d.clientTaxCode = "91310101mA1234567x"; }},
        {"special without bank", [](InvoiceDraft& d) { d.clientBankAccount.clear(); }},
        {"special without address", [](InvoiceDraft& d) { d.clientAddressPhone = " "; }},
        {"no tax rate", [](InvoiceDraft& d) { d.taxRate.reset(); }},
        {"negative rate", [](InvoiceDraft& d) { d.taxRate = D("-0.13"); }},
        {"rate of 100%", [](InvoiceDraft& d) { d.taxRate = D("100"); }},
        {"no lines", [](InvoiceDraft& d) { d.lines.clear(); }},
        {"line without goods name", [](InvoiceDraft& d) { d.lines[1].goodsName.clear(); }},
        {"line without quantity", [](InvoiceDraft& d) { d.lines[0].quantity.reset(); }},
        {"line without price", [](InvoiceDraft& d) { d.lines[0].price.reset(); }},
        {"line without amount", [](InvoiceDraft& d) { d.lines[0].amount.reset(); }},
        {"line without tax", [](InvoiceDraft& d) { d.lines[0].tax.reset(); }},
        {"price kind 2", [](InvoiceDraft& d) { d.lines[0].priceKind = 2; }},
        {"amount with three decimals", [](InvoiceDraft& d) { d.lines[0].amount = D("855.001"); }},
        {"zero amount",
         [](InvoiceDraft& d) {
             // Quantity, amount and tax are all zero, so they agree with one another; the refusal
             // can only come from a zero amount counting as malformed.
             d.lines[0].quantity = D("0");
             d.lines[0].amount = D("0");
             d.lines[0].tax = D("0");
         }},
        // Data errors win over sums that disagree.
        {"bad sums and no name",
         [](InvoiceDraft& d) {
             // 1.00 is far from 10 × 85.50 = 855.00, yet the missing name alone decides the code.
             d.lines[0].amount = D("1.00");
             d.clientName.clear();
         }},
    };
    for (const auto& [name, change] : cases) {
        InvoiceDraft draft = SampleDraft();
        change(draft);
        EXPECT_EQ(RetCodeOf(draft), kInvoiceMalformed) << name;
        // Each refusal must also carry a non-empty reason for the caller to show.
        EXPECT_FALSE(std::get<Refusal>(CheckInvoice(draft)).reason.empty()) << name;
    }
}

TEST(InvoiceRulesTest, OrdinaryInvoicesNeedNeitherTaxCodeNorBankNorAddress) {
    InvoiceDraft draft = SampleDraft();
    // Only the special kind demands tax code, bank and address, so clearing all three on an
    // ordinary invoice still issues.
    draft.kind = kOrdinaryInvoice;
    draft.clientTaxCode.clear();
    draft.clientBankAccount.clear();
    draft.clientAddressPhone.clear();
    EXPECT_EQ(RetCodeOf(draft), kIssued);
}

TEST(InvoiceRulesTest, AmountMayDifferFromQuantityTimesPriceByOneFen) {
    // 3 × 33.33 = 99.99.
    const std::pair<const char*, long> cases[] = {
        {"100.00", kIssued}, {"99.98", kIssued}, {"100.01", kAmountsDisagree}, {"99.97", kAmountsDisagree}};
    // 3 × 33.33 = 99.99 and the tolerance is one fen either way. 100.00 and 99.98 issue, while
    // 100.01 and 99.97 are one fen too far.
    for (const auto& [amount, expected] : cases) {
        InvoiceDraft draft = SampleDraft();
        draft.lines[1].amount = D(amount);
        EXPECT_EQ(RetCodeOf(draft), expected) << amount;
    }
}

TEST(InvoiceRulesTest, TaxMayDifferFromAmountTimesRateBySixFen) {
    // 855.00 × 13% = 111.15.
    const std::pair<const char*, long> cases[] = {{"111.21", kIssued},
                                                  {"111.09", kIssued},
                                                  {"111.22", kAmountsDisagree},
                                                  {"111.08", kAmountsDisagree},
                                                  {"-111.15", kAmountsDisagree}};
    // 855.00 × 13% = 111.15 and the tolerance is six fen, so 111.21 and 111.09 pass while 111.22
    // and 111.08 fail. A negated tax of -111.15 is refused as well.
    for (const auto& [tax, expected] : cases) {
        InvoiceDraft draft = SampleDraft();
        draft.lines[0].tax = D(tax);
        EXPECT_EQ(RetCodeOf(draft), expected) << tax;
    }
}

TEST(InvoiceRulesTest, TaxInclusiveLinesCarryTheTaxInsideTheAmount) {
    // 10 × 96.615 = 966.15 with tax; its tax part at 13% is 111.15, the
    // amount without tax 855.00.
    InvoiceDraft draft = SampleDraft();
    // A single line keeps the accepted totals equal to that one line.
    draft.lines.resize(1);
    draft.lines[0].priceKind = kPriceWithTax;
    draft.lines[0].price = D("96.615");
    draft.lines[0].amount = D("966.15");
    draft.lines[0].tax = D("111.15");
    const auto result = CheckInvoice(draft);
    ASSERT_TRUE(std::holds_alternative<AcceptedInvoice>(result));
    EXPECT_EQ(std::get<AcceptedInvoice>(result).amount.ToText(2), "855.00");
    EXPECT_EQ(std::get<AcceptedInvoice>(result).tax.ToText(2), "111.15");

    // The same tax as if the amount were without tax is wrong here.
    draft.lines[0].tax = D("125.60");
    // 125.60 is about 966.15 × 13%, the tax figured on the gross amount, so it must disagree with
    // the inclusive reading.
    EXPECT_EQ(RetCodeOf(draft), kAmountsDisagree);
}

TEST(InvoiceRulesTest, RatesOfOneOrMoreArePercentages) {
    // Values of one or more are percentages and are divided by one hundred, while values below one
    // are taken as fractions already. So 1 means 1%, but 0.13 means 13%.
    EXPECT_EQ(RateAsFraction(D("17")).ToText(2), "0.17");
    EXPECT_EQ(RateAsFraction(D("1")).ToText(2), "0.01");
    EXPECT_EQ(RateAsFraction(D("0.13")).ToText(2), "0.13");
    EXPECT_EQ(RateAsFraction(D("0")).ToText(2), "0.00");

    InvoiceDraft draft = SampleDraft();
    // The fractional form 0.13 issues just like 13.
    draft.taxRate = D("0.13");
    EXPECT_EQ(RetCodeOf(draft), kIssued);
}

TEST(InvoiceRulesTest, CreditInvoicesWithNegativeAmountsAreAccepted) {
    InvoiceDraft draft = SampleDraft();
    draft.lines.resize(1);
    // -10 × 85.50 = -855.00, and 13% of that is -111.15, so the signs agree within tolerance and
    // the accepted total stays negative.
    draft.lines[0].quantity = D("-10");
    draft.lines[0].amount = D("-855.00");
    draft.lines[0].tax = D("-111.15");
    const auto result = CheckInvoice(draft);
    ASSERT_TRUE(std::holds_alternative<AcceptedInvoice>(result));
    EXPECT_EQ(std::get<AcceptedInvoice>(result).amount.ToText(2), "-855.00");
}

TEST(InvoiceRulesTest, NumbersTooLargeToMultiplyAreMalformed) {
    InvoiceDraft draft = SampleDraft();
    // The product of two twenty-four-digit numbers overflows Decimal. The expected answer is the
    // malformed code, not an exception or kAmountsDisagree.
    draft.lines[0].quantity = D("999999999999999999999999");
    draft.lines[0].price = D("999999999999999999999999");
    EXPECT_EQ(RetCodeOf(draft), kInvoiceMalformed);
}

}  // namespace
}  // namespace taxcard
