/*
 * Decides whether a draft invoice may be issued and, if so, what it totals to. CheckInvoice runs
 * two passes. The first checks the header and then each line for missing or malformed values,
 * returning the first problem as a 4001 refusal. Only when all data is present does the second
 * pass compare each line's arithmetic against the tolerances, refusing with 4005. The same pass
 * sums the lines, taking the tax out of tax-inclusive amounts, and any Decimal overflow there
 * becomes a 4001 refusal.
 */
#include "InvoiceRules.h"

#include <optional>

#include "ReturnCodes.h"

namespace taxcard {
namespace {

const Decimal kOne = Decimal::FromUnits(1, 0);

// Empty text counts as blank too, since find_first_not_of then returns npos.
bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

Refusal Malformed(std::string reason) { return {kInvoiceMalformed, std::move(reason)}; }

// Line names are one-based: index 0 reads 第1行.
std::string LineName(std::size_t index) { return "第" + std::to_string(index + 1) + "行"; }

// The first data error of a line, if any.
std::optional<Refusal> CheckLineData(const DraftLine& line, std::size_t index) {
    const std::string name = LineName(index);
    if (IsBlank(line.goodsName)) return Malformed(name + "：商品名称为空");
    if (!line.quantity) return Malformed(name + "：缺少数量");
    if (!line.price) return Malformed(name + "：缺少单价");
    if (!line.amount) return Malformed(name + "：缺少金额");
    if (!line.tax) return Malformed(name + "：缺少税额");
    if (line.priceKind != kPriceWithoutTax && line.priceKind != kPriceWithTax)
        return Malformed(name + "：含税标志只能是0或1");
    if (line.amount->SignificantScale() > 2 || line.tax->SignificantScale() > 2)
        return Malformed(name + "：金额和税额最多两位小数");
    // Only a zero amount is refused here; a negative one passes.
    if (line.amount->IsZero()) return Malformed(name + "：金额为零");
    return std::nullopt;
}

std::string Money(const Decimal& value) { return value.ToText(2); }

// Whether |value| ≤ tolerance, or nullopt when the arithmetic overflowed.
bool Within(const std::optional<Decimal>& difference, const std::optional<Decimal>& tolerance) {
    // Returns false when either value is absent, so an overflowed difference or tolerance counts
    // as out of tolerance.
    return difference && tolerance && difference->Abs() <= *tolerance;
}

}  // namespace

// Worked: 13 is not below 1 and shifts to 0.13; 0.13 stays as it is; 1 becomes 0.01; 100 becomes
// 1, which CheckInvoice then refuses.
Decimal RateAsFraction(const Decimal& rate) { return rate < kOne ? rate : rate.ShiftedRight(2); }

bool IsWellFormedTaxCode(const std::string& code) {
    if (code.size() < 15 || code.size() > 20) return false;
    for (char c : code) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

std::variant<AcceptedInvoice, Refusal> CheckInvoice(const InvoiceDraft& draft) {
    // Missing and malformed data first (4001), for the header and every line;
    // only a complete invoice has its sums checked (4005).
    if (draft.kind != kSpecialInvoice && draft.kind != kOrdinaryInvoice)
        return Malformed("发票种类只能是0（专用发票）或2（普通发票）");
    if (IsBlank(draft.clientName)) return Malformed("购方名称为空");
    const bool special = draft.kind == kSpecialInvoice;
    // Only an empty code is exempt on ordinary invoices; a code made of spaces still goes through
    // IsWellFormedTaxCode and fails.
    if (draft.clientTaxCode.empty()) {
        if (special) return Malformed("专用发票必须有购方税号");
    } else if (!IsWellFormedTaxCode(draft.clientTaxCode)) {
        return Malformed("购方税号应为15到20位数字或大写字母");
    }
    if (special && (IsBlank(draft.clientBankAccount) || IsBlank(draft.clientAddressPhone)))
        return Malformed("专用发票必须有购方开户行及账号、地址电话");
    if (!draft.taxRate) return Malformed("缺少税率");
    const Decimal rate = RateAsFraction(*draft.taxRate);
    if (rate.IsNegative() || !(rate < kOne)) return Malformed("税率应在0到100%之间");
    if (draft.lines.empty()) return Malformed("发票没有商品行");
    // Every line's data is checked before any sums, so a missing value on a later line is reported
    // ahead of a mismatch on the first line.
    for (std::size_t i = 0; i < draft.lines.size(); ++i) {
        if (auto refusal = CheckLineData(draft.lines[i], i)) return *refusal;
    }

    const auto onePlusRate = Add(kOne, rate);
    Decimal amount, tax;
    for (std::size_t i = 0; i < draft.lines.size(); ++i) {
        const DraftLine& line = draft.lines[i];
        const std::string name = LineName(i);
        const auto product = Multiply(*line.quantity, *line.price);
        if (!product) return Malformed(name + "：数值过大");
        // Worked: quantity 3 at price 3.335 gives 10.005. An amount of 10.00 differs by 0.005 and
        // passes, while 9.99 differs by 0.015 and fails.
        if (!Within(Subtract(*product, *line.amount), kAmountTolerance)) {
            return Refusal{kAmountsDisagree, name + "：金额" + Money(*line.amount) + "与数量×单价" +
                                                 product->ToText(2) + "相差超过0.01"};
        }
        // Tax-exclusive: tax ≈ amount × rate. Tax-inclusive: tax ≈ amount ×
        // rate ÷ (1 + rate), compared without dividing: tax × (1 + rate) ≈
        // amount × rate, within the tolerance × (1 + rate).
        const bool withTax = line.priceKind == kPriceWithTax;
        const auto expected = Multiply(*line.amount, rate);
        // Worked, rate 0.13, tax-inclusive amount 113.00: expected is 14.69; tax 13.00 × 1.13 =
        // 14.69; the allowed gap is 0.06 × 1.13 = 0.0678.
        const auto actual = withTax && onePlusRate ? Multiply(*line.tax, *onePlusRate) : line.tax;
        const auto tolerance = withTax && onePlusRate ? Multiply(kTaxTolerance, *onePlusRate) : kTaxTolerance;
        if (!expected || !actual || !tolerance) return Malformed(name + "：数值过大");
        if (!Within(Subtract(*actual, *expected), tolerance)) {
            return Refusal{kAmountsDisagree,
                           name + "：税额" + Money(*line.tax) + "与金额×税率不符（允许误差0.06）"};
        }
        // A tax-inclusive line adds amount minus tax to the total, 113.00 − 13.00 = 100.00; the
        // tax is summed as given.
        const auto lineAmount = withTax ? Subtract(*line.amount, *line.tax) : line.amount;
        const auto newAmount = lineAmount ? Add(amount, *lineAmount) : std::nullopt;
        const auto newTax = Add(tax, *line.tax);
        if (!newAmount || !newTax) return Malformed(name + "：数值过大");
        amount = *newAmount;
        tax = *newTax;
    }
    return AcceptedInvoice{rate, amount, tax};
}

}  // namespace taxcard
