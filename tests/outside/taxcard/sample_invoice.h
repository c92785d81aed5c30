// A complete special VAT invoice as a caller would put it into the card: two
// lines at 13%, prices without tax. Tests change what they need.
#pragma once

#include <string>

#include "Decimal.h"
#include "InvoiceDraft.h"

namespace taxcard::test {

inline Decimal D(const std::string& text) { return *Decimal::Parse(text); }

inline DraftLine SampleLine(const std::string& quantity, const std::string& price, const std::string& amount,
                            const std::string& tax) {
    DraftLine line;
    line.goodsName = "不锈钢螺栓";
    line.taxItem = "1501";
    line.standard = "M8×40";
    line.unit = "箱";
    line.quantity = D(quantity);
    line.price = D(price);
    line.amount = D(amount);
    line.tax = D(tax);
    line.priceKind = kPriceWithoutTax;
    return line;
}

inline InvoiceDraft SampleDraft() {
    InvoiceDraft draft;
    draft.kind = kSpecialInvoice;
    draft.clientName = "上海恒通机械有限公司";
    draft.clientTaxCode = "310101123456789";
    draft.clientBankAccount = "工商银行上海分行 1001234509876543210";
    draft.clientAddressPhone = "上海市浦东新区张江路88号 021-58001234";
    draft.taxRate = D("13");
    draft.notes = "合同 HT-2006-017";
    draft.invoicer = "李会计";
    draft.sellerBankAccount = "建设银行北京分行 11001234567890";
    draft.sellerAddressPhone = "北京市海淀区中关村大街1号 010-62001234";
    draft.lines.push_back(SampleLine("10", "85.50", "855.00", "111.15"));
    draft.lines.push_back(SampleLine("3", "33.33", "99.99", "13.00"));
    return draft;
}

}  // namespace taxcard::test
