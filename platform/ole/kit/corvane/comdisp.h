// Late-bound calls by member name: the member's dispatch id is looked up
// (GetIDsOfNames, without regard to case) and Invoke called with the values
// given, in the kinds they hold (build them as _variant_t: VT_I2 from a SHORT,
// VT_DISPATCH from an object, a VT_NULL variant, ...). A failure throws
// _com_error carrying the HRESULT and a description: the EXCEPINFO of
// DISP_E_EXCEPTION (its scode becomes the HRESULT), or the error object the
// callee left, or for an unknown member "Unknown name: <member>".
#pragma once

#include <initializer_list>
#include <type_traits>

#include <comutil.h>

// Calls member name of object with wFlags (DISPATCH_METHOD, DISPATCH_PROPERTYGET,
// DISPATCH_PROPERTYPUT, DISPATCH_PROPERTYPUTREF) and args in their natural order
// (first argument first); for a property put, the last argument is the value.
// Answers the result (VT_EMPTY when there is none).
CORVANE_DLLEXPORT _variant_t WINAPI _com_invoke_by_name(IDispatch* object, LPCOLESTR name, WORD wFlags,
                                                        const VARIANT* args, UINT cArgs);

inline _variant_t _com_invoke_by_name(IDispatch* object, LPCOLESTR name, WORD wFlags,
                                      std::initializer_list<_variant_t> args) {
    return _com_invoke_by_name(object, name, wFlags, args.begin(), static_cast<UINT>(args.size()));
}

// object.name(args...)
template <class... Args>
_variant_t _com_call_method(IDispatch* object, LPCOLESTR name, const Args&... args) {
    return _com_invoke_by_name(object, name, DISPATCH_METHOD, {_variant_t(args)...});
}
// object.name
inline _variant_t _com_get_property(IDispatch* object, LPCOLESTR name) {
    return _com_invoke_by_name(object, name, DISPATCH_PROPERTYGET, {});
}
// object.name = value
inline void _com_put_property(IDispatch* object, LPCOLESTR name, const _variant_t& value) {
    _com_invoke_by_name(object, name, DISPATCH_PROPERTYPUT, {value});
}
// Set object.name = value
inline void _com_putref_property(IDispatch* object, LPCOLESTR name, const _variant_t& value) {
    _com_invoke_by_name(object, name, DISPATCH_PROPERTYPUTREF, {value});
}

// A by-reference argument for the calls above: what the callee leaves in the
// parameter lands in *target (which stays the caller's). VT_BOOL or VT_DATE
// can be named for a SHORT or a double.
template <class T>
_variant_t _com_byref(T* target, VARTYPE vt = VT_EMPTY) {
    VARIANT ref;
    VariantInit(&ref);
    if constexpr (std::is_same_v<T, SHORT>)
        ref.vt = vt == VT_BOOL ? VT_BOOL : VT_I2;
    else if constexpr (std::is_same_v<T, LONG>)
        ref.vt = VT_I4;
    else if constexpr (std::is_same_v<T, double>)
        ref.vt = vt == VT_DATE ? VT_DATE : VT_R8;
    else if constexpr (std::is_same_v<T, BSTR>)
        ref.vt = VT_BSTR;
    else if constexpr (std::is_same_v<T, IDispatch*>)
        ref.vt = VT_DISPATCH;
    else if constexpr (std::is_same_v<T, IUnknown*>)
        ref.vt = VT_UNKNOWN;
    else if constexpr (std::is_same_v<T, DECIMAL>)
        ref.vt = VT_DECIMAL;
    else if constexpr (std::is_same_v<T, VARIANT>)
        ref.vt = VT_VARIANT;
    else
        static_assert(std::is_same_v<T, void>, "no by-reference kind for this type");
    ref.vt |= VT_BYREF;
    ref.byref = target;
    return _variant_t(ref);
}
