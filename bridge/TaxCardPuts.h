// Putting values into the tax-card control as an edition's tables say
// (EditionPolicy.h): each value made from the current ledger row, the first
// line row or the object's own state, then put by member name, late-bound.
#pragma once

#include <optional>
#include <span>

#include <adodb.h>

#include "EditionPolicy.h"

namespace bridge {

// Where the values of one group of puts come from.
struct PutSources {
    Fields* row;        // the current row of the recordset being read
    Fields* firstLine;  // the lines recordset, at its first row (the invoice's tax rate)
    bool salePrice;     // bSalePrice: tax-inclusive prices
    BSTR sellerBankAccount;
    BSTR sellerAddressPhone;
};

// Puts every value of puts into taxCard, in order; a failing put raises the
// control's automation error.
void PutAll(IDispatch* taxCard, std::span<const PropertyPut> puts, const PutSources& from);

// Calls an argument-less method of the control / reads one of its properties.
void CallTaxCard(IDispatch* taxCard, const OLECHAR* method);
_variant_t ReadTaxCard(IDispatch* taxCard, const OLECHAR* property);

// Reads RetCode and finds it, compared as a number, in answers. No value for a
// code outside the table, or one that is not a number at all.
std::optional<TaxCardAnswer> ReadAnswer(IDispatch* taxCard, std::span<const TaxCardAnswer> answers);

}  // namespace bridge
