// ITaxCard: the tax card's dual interface and its member table. Callers reach
// every member late-bound by name; the dispatch ids are this card's own.
#pragma once

#include <corvane/dispmember.h>
#include <corvane/uuid.h>

// Declares the tax card's automation interface and the table that exposes it by name. A caller
// builds an invoice with InvInfoInit and the Info puts, adds each line with InvListInit, the List
// puts and AddInvList, then calls Invoice or CancelInv and reads RetCode, RetMsg, InfoNumber and
// InfoTypeCode. Invoice fields and InfoNumber take VARIANTs, while the settings take typed BSTR
// and LONG values. kTaxCardMembers binds each method pointer to a dispatch id and a name.
// kTaxCardInterface wraps that table with the interface's name and help text.
struct ITaxCard : IDispatch {
    // Issuing: the invoice under construction.
    STDMETHOD(InvInfoInit)() PURE;
    // The member table gives these header properties, ids 2 to 11, only a put entry, so by name
    // they are write-only.
    STDMETHOD(put_InfoKind)(VARIANT value) PURE;
    STDMETHOD(put_InfoClientName)(VARIANT value) PURE;
    STDMETHOD(put_InfoClientTaxCode)(VARIANT value) PURE;
    STDMETHOD(put_InfoClientBankAccount)(VARIANT value) PURE;
    STDMETHOD(put_InfoClientAddressPhone)(VARIANT value) PURE;
    STDMETHOD(put_InfoTaxRate)(VARIANT value) PURE;
    STDMETHOD(put_InfoNotes)(VARIANT value) PURE;
    STDMETHOD(put_InfoInvoicer)(VARIANT value) PURE;
    STDMETHOD(put_InfoSellerBankAccount)(VARIANT value) PURE;
    STDMETHOD(put_InfoSellerAddressPhone)(VARIANT value) PURE;
    STDMETHOD(ClearInvList)() PURE;
    STDMETHOD(InvListInit)() PURE;
    // The List puts fill the one line being built; the table gives them ids 14 to 22 and, again,
    // no getter.
    STDMETHOD(put_ListGoodsName)(VARIANT value) PURE;
    STDMETHOD(put_ListTaxItem)(VARIANT value) PURE;
    STDMETHOD(put_ListStandard)(VARIANT value) PURE;
    STDMETHOD(put_ListUnit)(VARIANT value) PURE;
    STDMETHOD(put_ListNumber)(VARIANT value) PURE;
    STDMETHOD(put_ListPrice)(VARIANT value) PURE;
    STDMETHOD(put_ListAmount)(VARIANT value) PURE;
    STDMETHOD(put_ListPriceKind)(VARIANT value) PURE;
    STDMETHOD(put_ListTaxAmount)(VARIANT value) PURE;
    STDMETHOD(AddInvList)() PURE;
    STDMETHOD(Invoice)() PURE;
    // Voiding, and the answers of both.
    STDMETHOD(CancelInv)() PURE;
    // RetCode and RetMsg have only getters (ids 26 and 27); they report the outcome of the last
    // Invoice or CancelInv.
    STDMETHOD(get_RetCode)(LONG* value) PURE;
    STDMETHOD(get_RetMsg)(BSTR* value) PURE;
    // InfoNumber and InfoTypeCode are both read and written: Invoice fills them and CancelInv uses
    // what was put, so their get and put share one id.
    STDMETHOD(get_InfoNumber)(VARIANT* value) PURE;
    STDMETHOD(put_InfoNumber)(VARIANT value) PURE;
    STDMETHOD(get_InfoTypeCode)(VARIANT* value) PURE;
    STDMETHOD(put_InfoTypeCode)(VARIANT value) PURE;
    // The card's settings.
    STDMETHOD(get_DatabasePath)(BSTR* value) PURE;
    STDMETHOD(put_DatabasePath)(BSTR value) PURE;
    STDMETHOD(get_FirstNumber)(LONG* value) PURE;
    STDMETHOD(put_FirstNumber)(LONG value) PURE;
    STDMETHOD(get_IssueDate)(BSTR* value) PURE;
    STDMETHOD(put_IssueDate)(BSTR value) PURE;
};
CORVANE_UUID(ITaxCard, "3846C00A-EA03-49A0-BBF3-1A6219F7A867")

namespace taxcard {

// A property's get and put entries carry the same id and name (28 to 32), and every other id
// appears once. A new member needs both an interface method and an entry here.
inline constexpr DISPMEMBER kTaxCardMembers[] = {
    DispMethod<&ITaxCard::InvInfoInit>(1, u"InvInfoInit"),
    DispPropPut<&ITaxCard::put_InfoKind>(2, u"InfoKind"),
    DispPropPut<&ITaxCard::put_InfoClientName>(3, u"InfoClientName"),
    DispPropPut<&ITaxCard::put_InfoClientTaxCode>(4, u"InfoClientTaxCode"),
    DispPropPut<&ITaxCard::put_InfoClientBankAccount>(5, u"InfoClientBankAccount"),
    DispPropPut<&ITaxCard::put_InfoClientAddressPhone>(6, u"InfoClientAddressPhone"),
    DispPropPut<&ITaxCard::put_InfoTaxRate>(7, u"InfoTaxRate"),
    DispPropPut<&ITaxCard::put_InfoNotes>(8, u"InfoNotes"),
    DispPropPut<&ITaxCard::put_InfoInvoicer>(9, u"InfoInvoicer"),
    DispPropPut<&ITaxCard::put_InfoSellerBankAccount>(10, u"InfoSellerBankAccount"),
    DispPropPut<&ITaxCard::put_InfoSellerAddressPhone>(11, u"InfoSellerAddressPhone"),
    DispMethod<&ITaxCard::ClearInvList>(12, u"ClearInvList"),
    DispMethod<&ITaxCard::InvListInit>(13, u"InvListInit"),
    DispPropPut<&ITaxCard::put_ListGoodsName>(14, u"ListGoodsName"),
    DispPropPut<&ITaxCard::put_ListTaxItem>(15, u"ListTaxItem"),
    DispPropPut<&ITaxCard::put_ListStandard>(16, u"ListStandard"),
    DispPropPut<&ITaxCard::put_ListUnit>(17, u"ListUnit"),
    DispPropPut<&ITaxCard::put_ListNumber>(18, u"ListNumber"),
    DispPropPut<&ITaxCard::put_ListPrice>(19, u"ListPrice"),
    DispPropPut<&ITaxCard::put_ListAmount>(20, u"ListAmount"),
    DispPropPut<&ITaxCard::put_ListPriceKind>(21, u"ListPriceKind"),
    DispPropPut<&ITaxCard::put_ListTaxAmount>(22, u"ListTaxAmount"),
    DispMethod<&ITaxCard::AddInvList>(23, u"AddInvList"),
    DispMethod<&ITaxCard::Invoice>(24, u"Invoice"),
    DispMethod<&ITaxCard::CancelInv>(25, u"CancelInv"),
    DispPropGet<&ITaxCard::get_RetCode>(26, u"RetCode"),
    DispPropGet<&ITaxCard::get_RetMsg>(27, u"RetMsg"),
    DispPropGet<&ITaxCard::get_InfoNumber>(28, u"InfoNumber"),
    DispPropPut<&ITaxCard::put_InfoNumber>(28, u"InfoNumber"),
    DispPropGet<&ITaxCard::get_InfoTypeCode>(29, u"InfoTypeCode"),
    DispPropPut<&ITaxCard::put_InfoTypeCode>(29, u"InfoTypeCode"),
    DispPropGet<&ITaxCard::get_DatabasePath>(30, u"DatabasePath"),
    DispPropPut<&ITaxCard::put_DatabasePath>(30, u"DatabasePath"),
    DispPropGet<&ITaxCard::get_FirstNumber>(31, u"FirstNumber"),
    DispPropPut<&ITaxCard::put_FirstNumber>(31, u"FirstNumber"),
    DispPropGet<&ITaxCard::get_IssueDate>(32, u"IssueDate"),
    DispPropPut<&ITaxCard::put_IssueDate>(32, u"IssueDate"),
};
// Server.cpp uses this descriptor for the type library and for the TaxCard class.
inline constexpr DISPINTERFACEINFO kTaxCardInterface = DispInterface<ITaxCard>(
    u"ITaxCard", kTaxCardMembers, u"The tax card: issues, numbers and voids VAT invoices");

}  // namespace taxcard
