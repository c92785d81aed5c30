// The answers the tax card gives in RetCode after Invoice and CancelInv.
#pragma once

namespace taxcard {

// After Invoice.
constexpr long kInvoiceMalformed = 4001;  // missing or malformed invoice data
constexpr long kCardStateBefore = 4002;   // the card (its book) cannot be opened
constexpr long kIssueCallFailed = 4003;   // the book could not record the invoice
constexpr long kAmountsDisagree = 4005;   // amounts, quantities, prices and tax do not agree
constexpr long kIssued = 4011;            // issued: InfoNumber and InfoTypeCode name the invoice
constexpr long kIssueFailed = 4012;       // refused: the roll of numbers of the type code is used up

// After CancelInv.
constexpr long kNotInMonthBook = 6001;  // no such invoice in the current month's book
constexpr long kAlreadyVoided = 6002;   // the invoice was voided before
constexpr long kVoided = 6011;          // voided now
constexpr long kVoidFailed = 6013;      // the book could not be opened or written

// Before the first Invoice or CancelInv of an object.
constexpr long kNoAnswerYet = 0;

}  // namespace taxcard
