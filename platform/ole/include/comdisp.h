// Late-bound calls by member name: the member's dispatch id is looked up
// (GetIDsOfNames, without regard to case) and Invoke called with the values
// given, in the kinds they hold (build them as _variant_t: VT_I2 from a SHORT,
// VT_DISPATCH from an object, a VT_NULL variant, ...). A failure throws
// _com_error carrying the HRESULT and a description: the EXCEPINFO of
// DISP_E_EXCEPTION (its scode becomes the HRESULT), or the error object the
// callee left, or for an unknown member "Unknown name: <member>".
#pragma once

#include <initializer_list>

#include "comutil.h"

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
