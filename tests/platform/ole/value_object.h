// A small automation object made in the test itself: its default member
// answers a value of any kind, the way a database field object does, and its
// members Broken and Throwing fail with a description.
#pragma once

#include "comdef.h"
#include <corvane/comobject.h>
#include <corvane/uuid.h>

struct IValueObject : IDispatch {
    STDMETHOD(get_Value)(VARIANT* value) PURE;
    STDMETHOD(get_Broken)(VARIANT* value) PURE;
    STDMETHOD(get_Throwing)(VARIANT* value) PURE;
    STDMETHOD(KindOf)(VARIANT value, SHORT* kind) PURE;  // the kind of an optional argument
};
CORVANE_UUID(IValueObject, "0D3F6A10-7C44-4B1E-A2B8-55A0C1D2E301")

inline constexpr DISPMEMBER kValueObjectMembers[] = {
    DispPropGet<&IValueObject::get_Value>(DISPID_VALUE, u"Value"),
    DispPropGet<&IValueObject::get_Broken>(1, u"Broken"),
    DispPropGet<&IValueObject::get_Throwing>(2, u"Throwing"),
    DispMethod<&IValueObject::KindOf>(3, u"KindOf", {DispOptional(u"value"), DispRetval()}),
};
inline constexpr DISPINTERFACEINFO kValueObject =
    DispInterface<IValueObject>(u"IValueObject", kValueObjectMembers);

class ValueObject final : public CoDispatchObject<ValueObject, IValueObject, kValueObject> {
public:
    explicit ValueObject(const _variant_t& value) : value_(value) {}
    STDMETHODIMP get_Value(VARIANT* value) override { return VariantCopy(value, &value_); }
    STDMETHODIMP get_Broken(VARIANT*) override { return Error(u"the field has gone", E_FAIL); }
    STDMETHODIMP KindOf(VARIANT value, SHORT* kind) override {
        *kind = static_cast<SHORT>(value.vt);
        return value.vt == VT_ERROR && value.scode != DISP_E_PARAMNOTFOUND ? E_INVALIDARG : S_OK;
    }
    // A member that lets an automation error escape: the call answers it as an HRESULT.
    STDMETHODIMP get_Throwing(VARIANT*) override {
        SetErrorInfoText(DISP_E_OVERFLOW, u"ValueObject", u"too large for the field");
        _com_issue_errorex(DISP_E_OVERFLOW, static_cast<IValueObject*>(this), __uuidof(IValueObject));
    }

    // A new object holding value, with one reference for the caller.
    static IDispatchPtr Make(const _variant_t& value) {
        return IDispatchPtr(static_cast<IValueObject*>(new ValueObject(value)));
    }

private:
    _variant_t value_;
};
