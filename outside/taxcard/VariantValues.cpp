/*
 * Turns the VARIANT a caller puts into text, a Decimal or a long, and on failure sets an
 * automation error that names the member. Each converter first resolves the value, following a
 * by-reference variant and asking an object for its default member, then refuses Null and converts
 * with VariantChangeType.
 */
#include "VariantValues.h"

#include <windows.h>

#include <comdef.h>
#include <corvane/comobject.h>

namespace taxcard {
namespace {

constexpr const char16_t* kSource = u"TaxCardX.TaxCard";

// The value itself: a by-reference variant is followed, and an object is asked
// for its default member (a database field gives its value, Null included).
HRESULT ResolveValue(const VARIANT& value, const char16_t* member, _variant_t* out) {
    // VariantCopyInd copies through VT_BYREF, so a value passed by reference is read as the value
    // itself.
    HRESULT hr = VariantCopyInd(out, &value);
    if (FAILED(hr)) return MemberError(hr, member, u"无法读取所给的值");
    if (out->vt != VT_DISPATCH) return S_OK;
    if (out->pdispVal == nullptr) return MemberError(DISP_E_TYPEMISMATCH, member, u"所给的对象为空");
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    _variant_t inner;
    EXCEPINFO info{};
    hr = out->pdispVal->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                               &inner, &info, nullptr);
    // Invoke may fill EXCEPINFO with strings the caller owns; they are freed whether or not the
    // call failed.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    if (FAILED(hr)) return MemberError(hr, member, u"无法读取所给对象的值");
    *out = std::move(inner);
    // Only one level is followed: an object whose default value is again an object is refused.
    if (out->vt == VT_DISPATCH) return MemberError(DISP_E_TYPEMISMATCH, member, u"所给对象的值仍是对象");
    return S_OK;
}

HRESULT Converted(const VARIANT& value, const char16_t* member, VARTYPE vt, const char16_t* need,
                  _variant_t* out) {
    _variant_t resolved;
    HRESULT hr = ResolveValue(value, member, &resolved);
    if (FAILED(hr)) return hr;
    // Null is refused here, with its own detail text, before VariantChangeType is tried.
    if (resolved.vt == VT_NULL) return MemberError(DISP_E_TYPEMISMATCH, member, need, u"，不接受 Null");
    hr = VariantChangeType(out, &resolved, 0, vt);
    if (FAILED(hr)) return MemberError(hr, member, need);
    return S_OK;
}

}  // namespace

HRESULT MemberError(HRESULT hr, const char16_t* member, const char16_t* what, const char16_t* detail) {
    try {
        // The description is member, a full-width colon, what and detail; if building it throws,
        // the error is still set with the member alone.
        const _bstr_t description = _bstr_t(member) + _bstr_t(u"：") + _bstr_t(what) + _bstr_t(detail);
        OutputDebugStringW(_bstr_t(u"TaxCardX: refused with an automation error: ") + description);
        return SetErrorInfoText(hr, kSource, description);
    } catch (...) {
        return SetErrorInfoText(hr, kSource, member);
    }
}

HRESULT TextValue(const VARIANT& value, const char16_t* member, std::string* text) {
    _variant_t converted;
    HRESULT hr = Converted(value, member, VT_BSTR, u"需要文本", &converted);
    if (FAILED(hr)) return hr;
    try {
        *text = _bstr_t(converted.bstrVal, true).utf8();
    } catch (const _com_error& error) {
        return MemberError(error.Error(), member, u"无法读取文本");
    }
    return S_OK;
}

HRESULT NumberValue(const VARIANT& value, const char16_t* member, Decimal* number) {
    _variant_t converted;
    HRESULT hr = Converted(value, member, VT_DECIMAL, u"需要数值", &converted);
    if (FAILED(hr)) return hr;
    BSTR digits = nullptr;
    hr = VarBstrFromDec(&converted.decVal, LOCALE_USER_DEFAULT, 0, &digits);
    if (FAILED(hr)) return MemberError(hr, member, u"需要数值");
    std::optional<Decimal> parsed;
    try {
        // The _bstr_t takes over digits without copying and frees it; a Parse that gives no value
        // is reported as an overflow.
        parsed = Decimal::Parse(_bstr_t(digits, false).utf8());
    } catch (const _com_error& error) {
        return MemberError(error.Error(), member, u"需要数值");
    }
    if (!parsed) return MemberError(DISP_E_OVERFLOW, member, u"数值位数过多");
    *number = *parsed;
    return S_OK;
}

HRESULT IntegerValue(const VARIANT& value, const char16_t* member, long* number) {
    _variant_t converted;
    HRESULT hr = Converted(value, member, VT_I4, u"需要整数", &converted);
    if (FAILED(hr)) return hr;
    *number = converted.lVal;
    return S_OK;
}

}  // namespace taxcard
