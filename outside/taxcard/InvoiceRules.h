// The checks the tax card makes before it issues an invoice, and the totals
// it records. The rules are listed in README.md; each refusal names the
// return code and says why, in the card's own words.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "Decimal.h"
#include "InvoiceDraft.h"

namespace taxcard {

// |quantity × price − amount| may be at most one fen.
inline const Decimal kAmountTolerance = Decimal::FromUnits(1, 2);
// |amount × rate − tax| may be at most six fen (tax-inclusive lines: the tax
// part of the amount, amount × rate ÷ (1 + rate)).
inline const Decimal kTaxTolerance = Decimal::FromUnits(6, 2);

struct Refusal {
    long retCode;        // kInvoiceMalformed or kAmountsDisagree
    std::string reason;  // UTF-8, for RetMsg
};

// An invoice the card accepts: the rate as a fraction (0.13), and the
// invoice's amount without tax and its tax, summed over the lines.
struct AcceptedInvoice {
    Decimal rate;
    Decimal amount;
    Decimal tax;
};

// The tax rate as a fraction: a rate of 1 or more is a percentage (13 is
// 13%, 1 is 1%), a rate below 1 is already a fraction (0.13).
Decimal RateAsFraction(const Decimal& rate);

std::variant<AcceptedInvoice, Refusal> CheckInvoice(const InvoiceDraft& draft);

// A client tax code the card accepts: 15 to 20 digits and capital letters.
bool IsWellFormedTaxCode(const std::string& code);

}  // namespace taxcard
