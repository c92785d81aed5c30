// IUnknown and IClassFactory. Interfaces are structs of pure virtual
// functions in the platform's vtable order, without a virtual destructor;
// every method answers an HRESULT and never lets an exception out.
#pragma once

#include "wtypes.h"

#include <corvane/uuid.h>

struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;

    // The interface Q of this object, by its declared identifier.
    template <class Q>
    HRESULT QueryInterface(Q** pp) {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }
};
typedef IUnknown* LPUNKNOWN;
CORVANE_UUID(IUnknown, "00000000-0000-0000-C000-000000000046")

struct IClassFactory : IUnknown {
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) PURE;
    STDMETHOD(LockServer)(BOOL fLock) PURE;
};
typedef IClassFactory* LPCLASSFACTORY;
CORVANE_UUID(IClassFactory, "00000001-0000-0000-C000-000000000046")

inline constexpr IID IID_IUnknown = __uuidof(IUnknown);
inline constexpr IID IID_IClassFactory = __uuidof(IClassFactory);
inline constexpr GUID GUID_NULL = {};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL
