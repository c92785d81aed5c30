// The card's book exported as a fixed-width sales invoice list, the text the
// declaration export reads token by token.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "TaxCardBook.h"

namespace taxcard {

// The list of invoices, one row each, lines ending in CR LF. A row's nine
// tokens are: marker (its place in the list, with a leading "#" when the
// invoice is voided), type code, number (eight digits), date YYYYMMDD, the
// client's tax code (15 zeros for a client without one), the seller's tax
// code, amount without tax, tax, and amount with tax. Every other line (title,
// column heads, total) has fewer than nine words, so a reader that takes only
// nine-token lines skips it. Only ASCII is written.
//
// month "YYYYMM" keeps the invoices issued in that month; empty keeps all.
std::string SalesListText(const std::vector<BookInvoice>& invoices, const std::string& sellerTaxCode,
                          std::string_view month);

}  // namespace taxcard
