// The example server's interface, shared by the server and the tests that
// call it early-bound: an account with a default text member, a value of any
// kind, a partner object assigned by reference, typed properties of each
// automation kind, a hidden member and an unlisted put.
#pragma once

#include "oleauto.h"
#include <corvane/uuid.h>

struct IExampleAccount : IDispatch {
    // Every parameter in and out; note is written, result is True when a
    // target was given.
    STDMETHOD(Transfer)(IDispatch** target, LONG* id, BSTR* note, VARIANT_BOOL* result) PURE;
    STDMETHOD(get_Text)(BSTR* value) PURE;  // the default member
    STDMETHOD(put_Text)(BSTR value) PURE;
    STDMETHOD(get_Value)(VARIANT* value) PURE;
    STDMETHOD(put_Value)(VARIANT value) PURE;
    STDMETHOD(get_Partner)(IDispatch** value) PURE;
    STDMETHOD(put_Partner)(IDispatch* value) PURE;  // in the vtable only
    STDMETHOD(putref_Partner)(IDispatch* value) PURE;
    STDMETHOD(get_Amount)(DECIMAL* value) PURE;
    STDMETHOD(put_Amount)(DECIMAL value) PURE;
    STDMETHOD(get_Count)(SHORT* value) PURE;
    STDMETHOD(put_Count)(SHORT value) PURE;
    STDMETHOD(get_Total)(LONG* value) PURE;
    STDMETHOD(put_Total)(LONG value) PURE;
    STDMETHOD(get_Rate)(double* value) PURE;
    STDMETHOD(put_Rate)(double value) PURE;
    STDMETHOD(get_Flag)(VARIANT_BOOL* value) PURE;
    STDMETHOD(put_Flag)(VARIANT_BOOL value) PURE;
    STDMETHOD(get_When)(DATE* value) PURE;
    STDMETHOD(put_When)(DATE value) PURE;
    // Fails with E_FAIL and an error object that says description.
    STDMETHOD(Fail)(BSTR description) PURE;
    STDMETHOD(get_Secret)(LONG* value) PURE;  // hidden
};
CORVANE_UUID(IExampleAccount, "6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A01")

struct clsExampleAccount;
CORVANE_UUID(clsExampleAccount, "6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A10")

// Identifiers of the library and of two earlier versions of the interface.
inline constexpr GUID kExampleLibId = corvane::ole::GuidFromLiteral("6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A00");
inline constexpr GUID kExampleAccountV1 =
    corvane::ole::GuidFromLiteral("6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A02");
inline constexpr GUID kExampleAccountV2 =
    corvane::ole::GuidFromLiteral("6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A03");
