// A small in-process automation server for the layer's tests: one class,
// clsExampleAccount, in the library "CorvaneExample".
#include <string>

#include "ExampleAccount.h"
#include "comdef.h"
#include <corvane/comobject.h>
#include <corvane/olersrc.h>

namespace {

// Each property's get and put share one dispatch id, and Text sits at DISPID_VALUE, which makes it
// the default member. Partner's put, putref and get all use id 3 and are told apart by their kind.
// Flag and When name their parameter types explicitly. Secret carries FUNCFLAG_FHIDDEN, and
// put_Partner carries DISPMEMBER_UNLISTED.
inline constexpr DISPMEMBER kMembers[] = {
    DispMethod<&IExampleAccount::Transfer>(
        0x60030001, u"Transfer",
        {DispInOut(u"target"), DispInOut(u"id"), DispInOut(u"note"), DispRetval(VT_BOOL)}),
    DispPropGet<&IExampleAccount::get_Text>(DISPID_VALUE, u"Text"),
    DispPropPut<&IExampleAccount::put_Text>(DISPID_VALUE, u"Text"),
    DispPropGet<&IExampleAccount::get_Value>(2, u"Value"),
    DispPropPut<&IExampleAccount::put_Value>(2, u"Value"),
    DispPropGet<&IExampleAccount::get_Partner>(3, u"Partner"),
    DispPropPut<&IExampleAccount::put_Partner>(3, u"Partner", {}, DISPMEMBER_UNLISTED),
    DispPropPutRef<&IExampleAccount::putref_Partner>(3, u"Partner"),
    DispPropGet<&IExampleAccount::get_Amount>(4, u"Amount"),
    DispPropPut<&IExampleAccount::put_Amount>(4, u"Amount"),
    DispPropGet<&IExampleAccount::get_Count>(5, u"Count"),
    DispPropPut<&IExampleAccount::put_Count>(5, u"Count"),
    DispPropGet<&IExampleAccount::get_Total>(6, u"Total"),
    DispPropPut<&IExampleAccount::put_Total>(6, u"Total"),
    DispPropGet<&IExampleAccount::get_Rate>(7, u"Rate"),
    DispPropPut<&IExampleAccount::put_Rate>(7, u"Rate"),
    DispPropGet<&IExampleAccount::get_Flag>(8, u"Flag", {DispRetval(VT_BOOL)}),
    DispPropPut<&IExampleAccount::put_Flag>(8, u"Flag", {DispIn(u"value", VT_BOOL)}),
    DispPropGet<&IExampleAccount::get_When>(9, u"When", {DispRetval(VT_DATE)}),
    DispPropPut<&IExampleAccount::put_When>(9, u"When", {DispIn(u"value", VT_DATE)}),
    DispMethod<&IExampleAccount::Fail>(10, u"Fail", {DispIn(u"description")}),
    DispPropGet<&IExampleAccount::get_Secret>(11, u"Secret", {}, FUNCFLAG_FHIDDEN),
};

// Pairs the two earlier interface identifiers with their own names in the interface's description.
inline constexpr DISPALIASINFO kAliases[] = {
    {kExampleAccountV1, u"_IExampleAccount___v1"},
    {kExampleAccountV2, u"_IExampleAccount___v2"},
};

// One description feeds both the type library below and CoDispatchObject's template argument, so
// dispatch and type information come from the same table.
inline constexpr DISPINTERFACEINFO kAccount =
    DispInterface<IExampleAccount>(u"IExampleAccount", kMembers, kAliases);
inline constexpr const DISPINTERFACEINFO* kInterfaces[] = {&kAccount};
inline constexpr COCLASSINFO kClasses[] = {DispCoClass<clsExampleAccount>(u"clsExampleAccount", kAccount)};
// Library version 1.0 with one interface and one class.
inline constexpr TYPELIBINFO kLibrary =
    DispTypeLib(kExampleLibId, 1, 0, u"CorvaneExample", kInterfaces, kClasses);

CORVANE_TYPELIB_RESOURCE(kLibrary);
CORVANE_SELFREGISTER_RESOURCE();

}  // namespace

struct clsExampleAccount final : CoDispatchObject<clsExampleAccount, IExampleAccount, kAccount> {
    // value_ and partner_ are the only resources the object owns, so they are the only ones freed
    // here.
    ~clsExampleAccount() {
        VariantClear(&value_);
        if (partner_) partner_->Release();
    }

    STDMETHODIMP Transfer(IDispatch** target, LONG* id, BSTR* note, VARIANT_BOOL* result) override {
        if (!target || !id || !note || !result) return E_POINTER;
        std::u16string text = *target ? u"transferred " : u"no target for ";
        // Digits written here: std::to_string would bring a unique symbol of the
        // standard library, which keeps a module from being unloaded.
        std::u16string digits;
        // Widening before negation keeps LONG_MIN from overflowing: -2147483648 becomes 2147483648
        // as a long long.
        long long rest = *id < 0 ? -static_cast<long long>(*id) : *id;
        // The do/while yields "0" for an id of 0. With id -305, digits grows as "5", "05", "305"
        // and note becomes "transferred -305".
        do {
            digits.insert(digits.begin(), static_cast<char16_t>(u'0' + rest % 10));
            rest /= 10;
        } while (rest);
        text += (*id < 0 ? u"-" : u"") + digits;
        // The old note is freed and replaced, and result is set only after the reallocation
        // succeeds.
        if (!SysReAllocString(note, text.c_str())) return E_OUTOFMEMORY;
        *result = *target ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP get_Text(BSTR* value) override { return Copy(text_, value); }
    STDMETHODIMP put_Text(BSTR value) override {
        // The length is passed so that text holding embedded NULs is copied whole into text_'s own
        // BSTR.
        return SysReAllocStringLen(&text_.GetBSTR(), value, SysStringLen(value)) ? S_OK : E_OUTOFMEMORY;
    }
    // VariantCopy makes a deep copy, so the caller owns its result and value_ keeps its own.
    STDMETHODIMP get_Value(VARIANT* value) override { return VariantCopy(value, &value_); }
    STDMETHODIMP put_Value(VARIANT value) override { return VariantCopy(&value_, &value); }
    STDMETHODIMP get_Partner(IDispatch** value) override {
        if (!value) return E_POINTER;
        *value = partner_;
        // The caller receives its own reference, so AddRef pairs with the caller's later Release.
        if (partner_) partner_->AddRef();
        return S_OK;
    }
    // Not reachable by dispatch; callers that bind to the vtable get an error.
    STDMETHODIMP put_Partner(IDispatch*) override {
        return Error(u"Assign the partner by reference", E_NOTIMPL);
    }
    STDMETHODIMP putref_Partner(IDispatch* value) override {
        // AddRef before Release, so assigning the current partner again never drops its last
        // reference.
        if (value) value->AddRef();
        if (partner_) partner_->Release();
        partner_ = value;
        return S_OK;
    }
    STDMETHODIMP get_Amount(DECIMAL* value) override { return Get(amount_, value); }
    STDMETHODIMP put_Amount(DECIMAL value) override { return amount_ = value, S_OK; }
    STDMETHODIMP get_Count(SHORT* value) override { return Get(count_, value); }
    STDMETHODIMP put_Count(SHORT value) override { return count_ = value, S_OK; }
    STDMETHODIMP get_Total(LONG* value) override { return Get(total_, value); }
    STDMETHODIMP put_Total(LONG value) override { return total_ = value, S_OK; }
    STDMETHODIMP get_Rate(double* value) override { return Get(rate_, value); }
    STDMETHODIMP put_Rate(double value) override { return rate_ = value, S_OK; }
    STDMETHODIMP get_Flag(VARIANT_BOOL* value) override { return Get(flag_, value); }
    STDMETHODIMP put_Flag(VARIANT_BOOL value) override { return flag_ = value, S_OK; }
    STDMETHODIMP get_When(DATE* value) override { return Get(when_, value); }
    STDMETHODIMP put_When(DATE value) override { return when_ = value, S_OK; }
    // A null BSTR is treated as the empty string.
    STDMETHODIMP Fail(BSTR description) override { return Error(description ? description : u"", E_FAIL); }
    STDMETHODIMP get_Secret(LONG* value) override { return Get(LONG{42}, value); }

private:
    template <class T>
    static HRESULT Get(const T& from, T* to) {
        if (!to) return E_POINTER;
        *to = from;
        return S_OK;
    }
    static HRESULT Copy(const _bstr_t& from, BSTR* to) {
        if (!to) return E_POINTER;
        *to = SysAllocStringLen(from, from.length());
        // A null result counts as out of memory only when there was text to copy.
        return *to || from.length() == 0 ? S_OK : E_OUTOFMEMORY;
    }

    _bstr_t text_;
    // Zero-initialised, which makes it VT_EMPTY until a put.
    VARIANT value_{};
    // Holds one reference, taken in putref_Partner and released there or in the destructor.
    IDispatch* partner_ = nullptr;
    DECIMAL amount_{};
    SHORT count_ = 0;
    LONG total_ = 0;
    double rate_ = 0;
    VARIANT_BOOL flag_ = VARIANT_FALSE;
    DATE when_ = 0;
};

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return CoServerGetClassObject<clsExampleAccount>(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() { return CoServerCanUnloadNow(); }

STDAPI DllRegisterServer() {
    // The function's own address identifies this module; unregistering passes the same address, so
    // both act on the same module.
    return CoRegisterServerModule(reinterpret_cast<const void*>(&DllRegisterServer));
}

STDAPI DllUnregisterServer() {
    return CoUnregisterServerModule(reinterpret_cast<const void*>(&DllRegisterServer));
}
