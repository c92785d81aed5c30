/*
 * Implements an IDispatch object that maps the member names in kMembers to dispatch ids, records
 * each put, call and get as one text entry in its log, and answers the three readable properties
 * from values the test sets. GetIDsOfNames turns a name into its one-based table position,
 * ignoring ASCII case. Invoke uses that id to find the row, checks the call kind against the row's
 * access bits, logs the call, runs any registered action, and then fails, refuses Null or answers.
 * Describe and its helpers build the "KIND:text" form of put values, reading objects through their
 * default member. The object starts with one reference and deletes itself when Release brings the
 * count to zero.
 */
#include "recording_tax_card.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace corvane::test {
namespace {

// The values reuse the dispatch call kinds, so a row's access mask and Invoke's wFlags can be
// tested against each other with one bitwise and.
enum Access : WORD {
    kMethod = DISPATCH_METHOD,
    kGet = DISPATCH_PROPERTYGET,
    kPut = DISPATCH_PROPERTYPUT,
};

// One row per dispatchable member; its position in kMembers fixes its dispatch id, so reordering
// rows changes the ids and the constants below must follow.
struct Member {
    const char16_t* name;
    WORD access;
    bool needsText;  // a text property of the real control: VT_NULL cannot be converted
};

// The members the bridge uses on the tax card; the dispatch id is the index + 1.
constexpr Member kMembers[] = {
    {u"InvInfoInit", kMethod, false},
    {u"ClearInvList", kMethod, false},
    {u"InvListInit", kMethod, false},
    {u"AddInvList", kMethod, false},
    {u"Invoice", kMethod, false},
    {u"CancelInv", kMethod, false},
    {u"RetCode", kGet, false},
    {u"InfoNumber", kGet | kPut, false},
    {u"InfoTypeCode", kGet | kPut, true},
    {u"InfoKind", kPut, false},
    {u"InfoClientName", kPut, true},
    {u"InfoClientTaxCode", kPut, true},
    {u"InfoClientBankAccount", kPut, true},
    {u"InfoClientAddressPhone", kPut, true},
    {u"InfoTaxRate", kPut, false},
    {u"InfoNotes", kPut, true},
    {u"InfoInvoicer", kPut, true},
    {u"InfoSellerBankAccount", kPut, true},
    {u"InfoSellerAddressPhone", kPut, true},
    {u"ListGoodsName", kPut, true},
    {u"ListTaxItem", kPut, true},
    {u"ListStandard", kPut, true},
    {u"ListUnit", kPut, true},
    {u"ListNumber", kPut, false},
    {u"ListPrice", kPut, false},
    {u"ListAmount", kPut, false},
    {u"ListPriceKind", kPut, false},
    {u"ListTaxAmount", kPut, false},
};
// The ids of the three readable properties, equal to their one-based rows in kMembers: RetCode is
// the seventh row, so its id is 7.
constexpr DISPID kRetCode = 7, kInfoNumber = 8, kInfoTypeCode = 9;

// Folds only ASCII A to Z, so other characters must match exactly; the final check makes a prefix
// unequal, e.g. "RetCode" against "RetCodeX" ends with 0 against 'X' and returns false.
bool SameNameIgnoringCase(const char16_t* a, const char16_t* b) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    return *a == *b;
}

// Gives the table name in UTF-8, the form used in log entries and as the key into failing_ and
// actions_.
std::string Utf8(const char16_t* text) { return static_cast<std::string>(_bstr_t(text).utf8()); }

// The kind and text of a value as the log shows it.
std::string Describe(const VARIANT& value);

// Null and Empty get fixed words; any other kind is converted to a BSTR with VariantChangeType and
// shown as UTF-8, or as "?" when the conversion fails.
std::string Scalar(const VARIANT& value) {
    if (value.vt == VT_NULL) return "NULL";
    if (value.vt == VT_EMPTY) return "EMPTY";
    _variant_t text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return "?";
    return _bstr_t(text).utf8();
}

// Any kind not listed appears as "VT" followed by its number, e.g. VT_UI1 gives "VT17".
std::string KindName(VARTYPE vt) {
    switch (vt) {
        case VT_I2:
            return "I2";
        case VT_I4:
            return "I4";
        case VT_R8:
            return "R8";
        case VT_BOOL:
            return "BOOL";
        case VT_BSTR:
            return "BSTR";
        case VT_DECIMAL:
            return "DECIMAL";
        case VT_DATE:
            return "DATE";
        default:
            return "VT" + std::to_string(vt);
    }
}

// Builds the text after "=" in a put entry, e.g. a VT_I2 holding 0 gives "I2:0"; Null and Empty
// carry no kind prefix.
std::string Describe(const VARIANT& value) {
    if (value.vt == VT_NULL) return "NULL";
    if (value.vt == VT_EMPTY) return "EMPTY";
    if (value.vt == VT_DISPATCH) {
        // The control takes the value from the object's default member.
        if (!value.pdispVal) return "DISPATCH:nothing";
        // A property get of DISPID_VALUE with no arguments reads the object's default member; a
        // failed get is shown as "DISPATCH:?".
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        _variant_t inner;
        HRESULT hr = value.pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &inner,
                                            nullptr, nullptr);
        // The inner value goes through Scalar and shows no kind of its own: an object whose
        // default value is 13 is logged as "DISPATCH:13".
        return "DISPATCH:" + (FAILED(hr) ? std::string("?") : Scalar(inner));
    }
    return KindName(value.vt) + ":" + Scalar(value);
}

}  // namespace

// RetCode starts as the two-byte integer 4011 and InfoNumber as the long 12345; with these
// defaults SaveBill succeeds and stores the number as "00012345".
RecordingTaxCard::RecordingTaxCard() : retCode_(static_cast<SHORT>(4011)), infoNumber_(12345L) {
    infoTypeCode_ = _variant_t(u"1100041140");
}
RecordingTaxCard::~RecordingTaxCard() = default;

// The count starts at one and IDispatchPtr(made, false) takes that reference without adding
// another; the raw pointer in *control stays valid only while some reference is held.
IDispatchPtr RecordingTaxCard::Create(RecordingTaxCard** control) {
    auto* made = new RecordingTaxCard();
    if (control) *control = made;
    return IDispatchPtr(made, false);
}

// IUnknown and IDispatch are both given out as the same IDispatch pointer, and each success adds a
// reference the caller must release.
STDMETHODIMP RecordingTaxCard::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDispatch) return E_NOINTERFACE;
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}
STDMETHODIMP_(ULONG) RecordingTaxCard::AddRef() { return ++refs_; }
// The decremented count is kept in a local, since no member may be read after delete this.
STDMETHODIMP_(ULONG) RecordingTaxCard::Release() {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

// Reporting zero type infos leaves GetIDsOfNames and Invoke as the only way to reach the members.
STDMETHODIMP RecordingTaxCard::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}
// Without type information, every index is out of range.
STDMETHODIMP RecordingTaxCard::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
    if (ppTInfo) *ppTInfo = nullptr;
    return DISP_E_BADINDEX;
}

// Only the first name is looked up; ids for argument names stay DISPID_UNKNOWN, and any extra name
// makes the result DISP_E_UNKNOWNNAME even when the member was found.
STDMETHODIMP RecordingTaxCard::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID,
                                             DISPID* rgDispId) {
    if (!rgszNames || !rgDispId || cNames == 0) return E_INVALIDARG;
    HRESULT hr = S_OK;
    for (UINT n = 0; n < cNames; ++n) rgDispId[n] = DISPID_UNKNOWN;
    // The loop does not stop at a match; the table names differ even ignoring case, so at most one
    // row matches.
    for (DISPID id = 1; id <= static_cast<DISPID>(std::size(kMembers)); ++id) {
        if (SameNameIgnoringCase(rgszNames[0], kMembers[id - 1].name)) rgDispId[0] = id;
    }
    if (rgDispId[0] == DISPID_UNKNOWN || cNames > 1) hr = DISP_E_UNKNOWNNAME;
    return hr;
}

// Without an EXCEPINFO the scode is returned directly; with one, the caller gets DISP_E_EXCEPTION
// and finds the scode and description inside.
HRESULT RecordingTaxCard::Raise(EXCEPINFO* pExcepInfo, HRESULT scode, const std::string& description) {
    if (!pExcepInfo) return scode;
    std::memset(pExcepInfo, 0, sizeof(*pExcepInfo));
    // Detach hands ownership of both BSTRs to the EXCEPINFO, which the caller frees.
    pExcepInfo->bstrSource = _bstr_t(u"TaxCardX").Detach();
    pExcepInfo->bstrDescription = _bstr_t(description.c_str()).Detach();
    pExcepInfo->scode = scode;
    return DISP_E_EXCEPTION;
}

// A put flag on a member that accepts puts takes precedence; otherwise the call must carry no
// arguments and match the member's method or get bit.
STDMETHODIMP RecordingTaxCard::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT*) {
    // Ids outside one to the table size name no row.
    if (dispIdMember < 1 || dispIdMember > static_cast<DISPID>(std::size(kMembers)))
        return DISP_E_MEMBERNOTFOUND;
    if (!pDispParams) return E_INVALIDARG;
    const Member& member = kMembers[dispIdMember - 1];
    const std::string name = Utf8(member.name);
    // A _com_error thrown by the _variant_t and _bstr_t helpers is turned back into its HRESULT
    // instead of escaping through the COM boundary.
    try {
        if ((wFlags & kPut) && (member.access & kPut)) {
            if (pDispParams->cArgs != 1) return DISP_E_BADPARAMCOUNT;
            _variant_t value;
            // VariantCopyInd dereferences a by-reference argument, so the log shows the value's
            // own kind rather than a VT_BYREF one.
            if (FAILED(VariantCopyInd(&value, &pDispParams->rgvarg[0]))) return DISP_E_TYPEMISMATCH;
            // The put is logged before any failure or refusal, so a test sees the value the bridge
            // tried to send even when the put fails.
            log_.push_back(name + "=" + Describe(value));
            if (failing_.count(name)) return Raise(pExcepInfo, E_FAIL, FailureDescription(name));
            // Null is refused only when RefuseNull(true) was called and the row's needsText is
            // set; every other kind passes.
            if (refuseNull_ && member.needsText && value.vt == VT_NULL)
                return Raise(pExcepInfo, DISP_E_TYPEMISMATCH, NullRefusal(name));
            return S_OK;
        }
        // A put flag on a member without put access also reaches this point, so with its one
        // argument it fails as DISP_E_BADPARAMCOUNT.
        if (pDispParams->cArgs != 0) return DISP_E_BADPARAMCOUNT;
        // When both method and get flags are set, a member with method access is logged as a call.
        if ((wFlags & kMethod) && (member.access & kMethod)) {
            log_.push_back(name + "()");
        } else if ((wFlags & kGet) && (member.access & kGet)) {
            log_.push_back(name + "?");
        } else {
            return DISP_E_MEMBERNOTFOUND;
        }
        // Actions apply only to calls and gets and run before the failure check, so an action can
        // change an answer, for example through SetRetCode, before it is copied below.
        if (const auto action = actions_.find(name); action != actions_.end()) action->second();
        if (failing_.count(name)) return Raise(pExcepInfo, E_FAIL, FailureDescription(name));
        // Only the three readable properties give a value; every other call leaves the result
        // VT_EMPTY, and a later Set call does not change a value already copied out.
        if (pVarResult) {
            VariantInit(pVarResult);
            const _variant_t* answer = dispIdMember == kRetCode        ? &retCode_
                                       : dispIdMember == kInfoNumber   ? &infoNumber_
                                       : dispIdMember == kInfoTypeCode ? &infoTypeCode_
                                                                       : nullptr;
            if (answer) return VariantCopy(pVarResult, answer);
        }
        return S_OK;
    } catch (const _com_error& e) {
        return e.Error();
    }
}

}  // namespace corvane::test
