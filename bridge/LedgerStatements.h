// The statements the bridge runs on the ledger, built from an edition's texts
// and the invoice id (see Editions.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "EditionPolicy.h"

namespace bridge {

// Takes the invoice row's write lock for the transaction (see kClaimHead).
std::u16string ClaimStatement(std::int32_t sbvid);

// The invoice with its customer, while it is ready to issue.
std::u16string IssueHeaderStatement(const EditionPolicy& edition, std::int32_t sbvid);

// Every line of the invoice.
std::u16string LinesStatement(std::int32_t sbvid);

// The write-back of an issued invoice: the tax card's number and type code
// into the invoice row. No value when either text holds a NUL character.
std::optional<std::u16string> UpdateStatement(std::u16string_view invoiceNumber, std::u16string_view typeCode,
                                              std::int32_t sbvid);

// What the invoice row holds now, whatever its state: cSBVCode,
// cInfoTypeCode, cinvalider, cvouchtype and the count of its customer's rows
// (customers).
std::u16string InvoiceStateQuery(std::int32_t sbvid);

// The stored number and type code of an invoice ready to void.
std::u16string VoidQuery(const EditionPolicy& edition, std::int32_t sbvid);

}  // namespace bridge
