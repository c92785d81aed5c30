// Late-bound calls by member name, failures thrown as _com_error.
#include <string>
#include <vector>

#include "comdef.h"
#include <corvane/comdisp.h>
#include <corvane/hresult.h>
#include "utf.h"

namespace {

// An error object carrying description (and source), for the _com_error.
IErrorInfo* MakeErrorInfo(BSTR source, BSTR description) {
    // Returns null when the object cannot be created. Source and description are copied into it,
    // so the caller keeps its own strings.
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create))) return nullptr;
    create->SetSource(source);
    create->SetDescription(description);
    IErrorInfo* info = nullptr;
    create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    create->Release();
    return info;
}

}  // namespace

// Throws _com_error for a null object or name, an unresolved name, or a failed Invoke; otherwise
// returns the member's result.
_variant_t WINAPI _com_invoke_by_name(IDispatch* object, LPCOLESTR name, WORD wFlags, const VARIANT* args,
                                      UINT cArgs) {
    if (!object || !name) _com_issue_error(E_POINTER);
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        std::u16string text = std::u16string(u"Unknown name: ") + name;
        // An unknown name reads "Unknown name: Foo". Other failures put the code's description in
        // front instead, as in "Invalid pointer: Foo".
        if (hr != DISP_E_UNKNOWNNAME) text = corvane::ole::Utf8ToUtf16(HResultDescription(hr)) + u": " + name;
        _bstr_t description(text.c_str());
        throw _com_error(hr, MakeErrorInfo(nullptr, description.GetBSTR()));
    }
    // Invoke takes the arguments last first; the value of a put is named.
    std::vector<VARIANT> reversed(cArgs);
    // args are copied shallowly, not with VariantCopy, so the caller still owns them; {a, b, c}
    // becomes {c, b, a}.
    for (UINT i = 0; i < cArgs; ++i) reversed[cArgs - 1 - i] = args[i];
    DISPID putId = DISPID_PROPERTYPUT;
    const bool put = wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    // For a put, the single named argument marks rgvarg[0] as the new value, and rgvarg[0] holds
    // the last element of args.
    DISPPARAMS params{reversed.data(), put && cArgs ? &putId : nullptr, cArgs, put && cArgs ? 1u : 0u};
    _variant_t result;
    EXCEPINFO excep{};
    UINT argErr = 0;
    // Clears any stale error object, so the GetErrorInfo below sees only what this Invoke set.
    SetErrorInfo(0, nullptr);
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, wFlags, &params, &result, &excep, &argErr);
    if (hr == DISP_E_EXCEPTION) {
        if (excep.pfnDeferredFillIn) excep.pfnDeferredFillIn(&excep);
        // A failing scode wins. Otherwise a nonzero wCode becomes a FACILITY_ITF failure (wCode 5
        // gives 0x80040005); failing both, DISP_E_EXCEPTION itself is used.
        HRESULT code = FAILED(excep.scode) ? excep.scode
                                           : (excep.wCode ? MAKE_HRESULT(1, FACILITY_ITF, excep.wCode) : hr);
        IErrorInfo* info = MakeErrorInfo(excep.bstrSource, excep.bstrDescription);
        // The EXCEPINFO strings belong to this caller and are freed once they have been copied
        // into the error object.
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
        throw _com_error(code, info);
    }
    if (FAILED(hr)) {
        IErrorInfo* info = nullptr;
        GetErrorInfo(0, &info);
        throw _com_error(hr, info);
    }
    return result;
}
