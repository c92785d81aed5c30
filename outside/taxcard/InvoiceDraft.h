// The invoice the tax card holds while a caller builds it: the header values
// put after InvInfoInit and the lines appended with AddInvList. Texts are
// UTF-8; numbers are kept exactly as given, and a value never put is absent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Decimal.h"

namespace taxcard {

// InfoKind: the kind of VAT invoice.
constexpr int kSpecialInvoice = 0;   // special VAT invoice (专用发票)
constexpr int kOrdinaryInvoice = 2;  // ordinary VAT invoice (普通发票)

// ListPriceKind: whether ListPrice and ListAmount include the tax.
constexpr int kPriceWithoutTax = 0;
constexpr int kPriceWithTax = 1;

struct DraftLine {
    std::string goodsName;
    std::string taxItem;
    std::string standard;
    std::string unit;
    std::optional<Decimal> quantity;
    std::optional<Decimal> price;
    std::optional<Decimal> amount;
    std::optional<Decimal> tax;
    int priceKind = kPriceWithoutTax;
};

struct InvoiceDraft {
    // An invoice is special unless the caller says otherwise: callers that
    // issue special invoices only never put InfoKind.
    int kind = kSpecialInvoice;
    std::string clientName;
    std::string clientTaxCode;
    std::string clientBankAccount;
    std::string clientAddressPhone;
    std::optional<Decimal> taxRate;
    std::string notes;
    std::string invoicer;
    std::string sellerBankAccount;
    std::string sellerAddressPhone;
    std::vector<DraftLine> lines;
};

}  // namespace taxcard
