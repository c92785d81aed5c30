// The two editions of the bridge, side by side: the current one, and the
// earlier one that issues and voids special VAT invoices (type "26") only,
// never tells the control the invoice kind, takes the customer's bank from the
// customer record and passes Null customer texts on as they are.
//
// Both are complete tables; which one a build serves is chosen in
// ThisEdition.h.
#pragma once

#include "EditionPolicy.h"
#include "Messages.h"

namespace bridge {

// ---- Shared by both editions ------------------------------------------------

// The lines of an invoice: this text followed by the invoice id.
inline constexpr std::u16string_view kLinesStatementHead = u"select * from SaleBillVouchZW where sbvid=";

// The claim of an invoice before it is issued: a write that changes nothing,
// so that the row's write lock is the call's from here to its end. A second
// issuer of the same invoice waits at this statement and, once the first has
// committed, no longer finds the invoice ready. As the first statement of the
// transaction it also takes SQLite's write lock at once (waiting for it), so
// that no reader has to upgrade to a writer later.
inline constexpr std::u16string_view kClaimHead = u"update salebillvouch set cSBVCode=cSBVCode where sbvid=";

// What an invoice row holds, whatever its state, when the header query finds
// it not ready to issue: read only to tell whether an issue on record was
// written back after all, and to trace why the invoice was not found (issued,
// voided, of another type, or its customer missing).
inline constexpr std::u16string_view kInvoiceStateHead =
    u"select cSBVCode,cInfoTypeCode,cinvalider,cvouchtype,"
    u"(select count(*) from Customer where Customer.cCusCode = salebillvouch.cCusCode) as customers "
    u"from salebillvouch where sbvid=";

// The write-back after an issue: the invoice number and the type code go in as
// quoted literals, the id as bare digits.
inline constexpr std::u16string_view kUpdateHead = u"update salebillvouch set cSBVCode=";
inline constexpr std::u16string_view kUpdateMiddle = u",cInfoTypeCode =";
inline constexpr std::u16string_view kUpdateTail = u"  where sbvid=";

// The values of one invoice line, put between InvListInit and AddInvList.
inline constexpr PropertyPut kLinePuts[] = {
    {u"ListGoodsName", PutRule::Trimmed, u"cInvName"},
    {u"ListTaxItem", PutRule::FixedText, u"1501"},
    {u"ListStandard", PutRule::TrimmedOrEmpty, u"cinvstd"},
    {u"ListUnit", PutRule::Trimmed, u"cinvM_unit"},
    {u"ListNumber", PutRule::FieldObject, u"iquantity"},
    {u"ListPrice", PutRule::SalePriceField, u"iunitprice", u"itaxunitprice"},
    {u"ListAmount", PutRule::SalePriceField, u"imoney", u"isum"},
    {u"ListPriceKind", PutRule::SalePriceKind},
    {u"ListTaxAmount", PutRule::FieldObject, u"itax"},
};

inline constexpr TaxCardAnswer kIssueSuccess = {4011, u"金税:开票成功", true};

// The return codes of CancelInv. A code outside the table voids nothing that
// the bridge can vouch for, so it answers False with kUnknownAnswer.
inline constexpr TaxCardAnswer kVoidAnswers[] = {
    {6001, u"金税:当月发票库中未找到该发票!", false},
    {6002, u"金税:该发票已经作废!", false},
    {6011, u"金税:作废成功!", true},
    {6012, u"金税:未作废!", false},
    {6013, u"金税:作废失败!", false},
};

// ---- The current edition ----------------------------------------------------

inline constexpr PropertyPut kCurrentHeaderPuts[] = {
    {u"InfoKind", PutRule::InvoiceKind, u"cvouchtype"},
    {u"InfoClientName", PutRule::Trimmed, u"cCusName"},
    {u"InfoClientTaxCode", PutRule::TrimmedIfPresent, u"cCusRegCode"},
    {u"InfoClientBankAccount", PutRule::JoinedOrEmpty, u"cCusBank", u"cCusAccount"},
    {u"InfoClientAddressPhone", PutRule::JoinedOrEmpty, u"cCusAddress", u"cCusPhone"},
    {u"InfoTaxRate", PutRule::FirstLineField, u"iTaxRate"},
    {u"InfoNotes", PutRule::TrimmedOrEmpty, u"cMemo"},
    {u"InfoInvoicer", PutRule::Trimmed, u"cMaker"},
    {u"InfoSellerBankAccount", PutRule::SellerBankAccount},
    {u"InfoSellerAddressPhone", PutRule::SellerAddressPhone},
};

inline constexpr TaxCardAnswer kCurrentIssueAnswers[] = {
    {4001, u"金税:传入发票数据不合法", false}, {4002, u"金税:开票前金税卡状态错", false},
    {4003, u"金税:金税卡开票调用错误", false}, {4004, u"金税:开票后取金税卡状态错", false},
    {4005, u"金税:开票金额不正确", false},     kIssueSuccess,
    {4012, u"金税:开票失败", false},           {4013, u"金税:所开发票已作废", false},
};

inline constexpr PropertyPut kCurrentVoidPuts[] = {
    {u"InfoNumber", PutRule::LeadingNumber, u"csbvcode"},
    {u"InfoTypeCode", PutRule::FieldObject, u"InfoTypeCode"},
    {u"InfoKind", PutRule::InvoiceKind, u"cvouchtype"},
};

inline constexpr EditionPolicy kCurrentEdition = {
    .issueHeaderHead =
        u"SELECT cvouchtype,salebillvouch.SBVID, Customer.cCusName, salebillvouch.cSBVCode, "
        u"Customer.cCusRegCode, Customer.cCusAddress, Customer.cCusPhone, salebillvouch.cCusBank,"
        u" salebillvouch.cCusAccount, salebillvouch.cMemo, salebillvouch.cVerifier,"
        u"salebillvouch.cMaker , salebillvouch.dDate "
        u" FROM Customer INNER JOIN salebillvouch ON "
        u"Customer.cCusCode = salebillvouch.cCusCode "
        u"WHERE sbvid=",
    .issueHeaderTail = u" and isnull(cinvalider,'') =''  and isnull(cInfoTypeCode,'')=''",
    .headerPuts = kCurrentHeaderPuts,
    .issueAnswers = kCurrentIssueAnswers,
    .otherIssueAnswer = message::kUnknownAnswer,
    .voidQueryHead =
        u"select cvouchtype,csbvcode,isnull(cInfoTypeCode,'') as InfoTypeCode  "
        u"from salebillvouch where sbvid=",
    .voidQueryTail = u"  and isnull(cinvalider,'') <> '' and isnull(cInfoTypeCode,'')<>''",
    .voidPuts = kCurrentVoidPuts,
};

// ---- The earlier edition ----------------------------------------------------

inline constexpr PropertyPut kEarlierHeaderPuts[] = {
    {u"InfoClientName", PutRule::Trimmed, u"cCusName"},
    {u"InfoClientTaxCode", PutRule::Trimmed, u"cCusRegCode"},
    {u"InfoClientBankAccount", PutRule::JoinedOrNull, u"cCusBank", u"cCusAccount"},
    {u"InfoClientAddressPhone", PutRule::JoinedOrNull, u"cCusAddress", u"cCusPhone"},
    {u"InfoTaxRate", PutRule::FirstLineField, u"iTaxRate"},
    {u"InfoNotes", PutRule::TrimmedOrEmpty, u"cMemo"},
    {u"InfoInvoicer", PutRule::Trimmed, u"cMaker"},
    {u"InfoSellerBankAccount", PutRule::SellerBankAccount},
    {u"InfoSellerAddressPhone", PutRule::SellerAddressPhone},
};

// Seven codes told apart; any other, 4005 included, answers False and leaves
// errMsg as the caller passed it.
inline constexpr TaxCardAnswer kEarlierIssueAnswers[] = {
    {4001, u"金税:传入发票数据不合法", false},
    {4002, u"金税:开票前金税卡状态错", false},
    {4003, u"金税:金税卡开票调用错误", false},
    {4004, u"金税:开票后取金税卡状态错", false},
    kIssueSuccess,
    {4012, u"金税:开票失败", false},
    {4013, u"金税:所开发票已作废", false},
};

inline constexpr PropertyPut kEarlierVoidPuts[] = {
    {u"InfoNumber", PutRule::LeadingNumber, u"csbvcode"},
    {u"InfoTypeCode", PutRule::FieldObject, u"InfoTypeCode"},
};

inline constexpr EditionPolicy kEarlierEdition = {
    .issueHeaderHead =
        u"SELECT salebillvouch.SBVID, Customer.cCusName, salebillvouch.cSBVCode, "
        u"Customer.cCusRegCode, Customer.cCusAddress, Customer.cCusPhone, Customer.cCusBank,"
        u" Customer.cCusAccount, salebillvouch.cMemo, salebillvouch.cVerifier,"
        u"salebillvouch.cMaker , salebillvouch.dDate "
        u" FROM Customer INNER JOIN salebillvouch ON "
        u"Customer.cCusCode = salebillvouch.cCusCode "
        u"WHERE sbvid=",
    .issueHeaderTail =
        u" and cvouchtype='26' "
        u"and isnull(cinvalider,'') =''  and isnull(cInfoTypeCode,'')=''",
    .headerPuts = kEarlierHeaderPuts,
    .issueAnswers = kEarlierIssueAnswers,
    .otherIssueAnswer = std::nullopt,
    .voidQueryHead =
        u"select csbvcode,isnull(cInfoTypeCode,'') as InfoTypeCode  "
        u"from salebillvouch where sbvid=",
    .voidQueryTail = u" and cvouchtype='26' and isnull(cinvalider,'') <> '' and isnull(cInfoTypeCode,'')<>''",
    .voidPuts = kEarlierVoidPuts,
};

}  // namespace bridge
