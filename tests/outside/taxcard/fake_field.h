// A database field as the card receives it from the bridge: an automation
// object whose default member (DISPID_VALUE) is its value.
#pragma once

#include <comdef.h>
#include <corvane/comobject.h>
#include <corvane/uuid.h>

namespace taxcard::test {

struct IFakeField : IDispatch {
    STDMETHOD(get_Value)(VARIANT* value) PURE;
};
CORVANE_UUID(IFakeField, "1336E57C-2D87-4A37-AFE5-AB20D89F9065")

inline constexpr DISPMEMBER kFakeFieldMembers[] = {
    DispPropGet<&IFakeField::get_Value>(DISPID_VALUE, u"Value"),
};
inline constexpr DISPINTERFACEINFO kFakeField = DispInterface<IFakeField>(u"Field", kFakeFieldMembers);

class FakeField final : public CoDispatchObject<FakeField, IFakeField, kFakeField> {
public:
    // A field holding value, handed out with one reference for the caller.
    static IDispatchPtr Holding(const _variant_t& value) {
        auto* field = new FakeField(value);
        return IDispatchPtr(static_cast<IFakeField*>(field));
    }
    STDMETHODIMP get_Value(VARIANT* value) override { return VariantCopy(value, &value_); }

private:
    explicit FakeField(const _variant_t& value) : value_(value) {}
    _variant_t value_;
};

// An exact number as a database gives it: VT_DECIMAL.
inline _variant_t DecimalValue(const char16_t* text) {
    _variant_t value;
    // The DECIMAL overlaps the kind: set the kind after it.
    if (FAILED(VarDecFromStr(text, LOCALE_USER_DEFAULT, 0, &value.decVal))) _com_issue_error(E_INVALIDARG);
    value.vt = VT_DECIMAL;
    return value;
}

inline _variant_t NullValue() {
    _variant_t value;
    value.vt = VT_NULL;
    return value;
}

}  // namespace taxcard::test
