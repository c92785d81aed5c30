// The error object: what a failed call leaves for its caller on the thread
// (SetErrorInfo/GetErrorInfo in oleauto.h). Part of oaidl.h.
#pragma once

#include "unknwn.h"

// The read side of an error object: GetGUID names the interface that raised the error, and each
// text getter answers a new BSTR that the caller frees.
struct IErrorInfo : IUnknown {
    STDMETHOD(GetGUID)(GUID* pGUID) PURE;
    STDMETHOD(GetSource)(BSTR* pBstrSource) PURE;
    STDMETHOD(GetDescription)(BSTR* pBstrDescription) PURE;
    STDMETHOD(GetHelpFile)(BSTR* pBstrHelpFile) PURE;
    STDMETHOD(GetHelpContext)(DWORD* pdwHelpContext) PURE;
};
CORVANE_UUID(IErrorInfo, "1CF2B120-547D-101B-8E65-08002B2BD119")

struct ICreateErrorInfo : IUnknown {
    // The write side: an object is filled in through these setters, then queried for IErrorInfo
    // and handed to SetErrorInfo for the caller to find.
    STDMETHOD(SetGUID)(REFGUID rguid) PURE;
    STDMETHOD(SetSource)(LPOLESTR szSource) PURE;
    STDMETHOD(SetDescription)(LPOLESTR szDescription) PURE;
    STDMETHOD(SetHelpFile)(LPOLESTR szHelpFile) PURE;
    STDMETHOD(SetHelpContext)(DWORD dwHelpContext) PURE;
};
CORVANE_UUID(ICreateErrorInfo, "22F03340-547D-101B-8E65-08002B2BD119")

struct ISupportErrorInfo : IUnknown {
    // Answers S_OK when methods of riid leave an error object, so a caller knows GetErrorInfo
    // belongs to its own failed call.
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) PURE;
};
CORVANE_UUID(ISupportErrorInfo, "DF0B3D60-548F-101B-8E65-08002B2BD119")

inline constexpr IID IID_IErrorInfo = __uuidof(IErrorInfo);
inline constexpr IID IID_ICreateErrorInfo = __uuidof(ICreateErrorInfo);
inline constexpr IID IID_ISupportErrorInfo = __uuidof(ISupportErrorInfo);
