// What an edition of the bridge decides for itself: the statements it runs,
// the values it puts into the tax-card control and how it treats a Null
// column for each, and which return codes of the control it tells apart.
//
// The issuing and voiding steps are written once (SaveBill.cpp,
// InvalidBill.cpp) and follow the tables of the edition they are built for;
// the two editions themselves are in Editions.h.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace bridge {

// How one value put into the control is made from the ledger or the object.
enum class PutRule {
    InvoiceKind,         // VT_I2: 0 when the column is the text "26", 2 for anything else, Null included
    Trimmed,             // VT_BSTR, trimmed; a Null column is passed on as VT_NULL
    TrimmedIfPresent,    // VT_BSTR, trimmed; nothing is put when the column is Null
    TrimmedOrEmpty,      // VT_BSTR, trimmed; a Null column becomes the empty text
    JoinedOrEmpty,       // VT_BSTR: column then otherColumn, each Null to empty and trimmed, no separator
    JoinedOrNull,        // as JoinedOrEmpty, but VT_NULL when both columns are Null
    FieldObject,         // VT_DISPATCH: the column's field object itself, read by the control
    FirstLineField,      // VT_DISPATCH: the field object of the lines recordset (at its first row)
    SalePriceField,      // VT_DISPATCH: the field otherColumn when bSalePrice is True, else column
    SalePriceKind,       // VT_I2: 1 when bSalePrice is True, else 0
    FixedText,           // VT_BSTR: the text in column itself
    SellerBankAccount,   // VT_BSTR: the bank text stored by SetDWInfor, as stored
    SellerAddressPhone,  // VT_BSTR: the address text stored by SetDWInfor, as stored
    LeadingNumber,       // VT_R8: the number the column's text begins with
};

// One property put on the control: the member and where its value comes from.
struct PropertyPut {
    std::u16string_view member;
    PutRule rule;
    std::u16string_view column = {};
    std::u16string_view otherColumn = {};
};

// A return code of the control, what it tells the user, and whether it is the
// one success.
struct TaxCardAnswer {
    long code;
    std::u16string_view message;
    bool success;
};

struct EditionPolicy {
    // The header statement of an issue: head, the invoice id, tail.
    std::u16string_view issueHeaderHead;
    std::u16string_view issueHeaderTail;
    // The header values put after InvInfoInit, in order.
    std::span<const PropertyPut> headerPuts;
    // The return codes of Invoice told apart, and what any other code leaves in
    // errMsg: a message of its own, or (no value) the text the caller passed.
    std::span<const TaxCardAnswer> issueAnswers;
    std::optional<std::u16string_view> otherIssueAnswer;

    // The voiding query: head, the invoice id, tail.
    std::u16string_view voidQueryHead;
    std::u16string_view voidQueryTail;
    // The values put before CancelInv, in order.
    std::span<const PropertyPut> voidPuts;
};

// The first answer of the table whose code equals the control's, if any.
std::optional<TaxCardAnswer> FindAnswer(std::span<const TaxCardAnswer> answers, double code);

}  // namespace bridge
