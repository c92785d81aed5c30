// The error object: one per thread, set by a failing callee and taken by its
// caller; and the bridge between it and C++ exceptions (_com_error).
#include <exception>
#include <new>

#include "comdef.h"
#include <corvane/comobject.h>
#include "utf.h"

namespace {

// Holds the fields of one error. The same object is filled through ICreateErrorInfo and read
// through IErrorInfo, so a creator can hand it on as IErrorInfo once its setters have run.
class ErrorObject final : public CoRefCounted<IErrorInfo, ICreateErrorInfo> {
public:
    ~ErrorObject() override {
        SysFreeString(source_);
        SysFreeString(description_);
        SysFreeString(helpFile_);
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // IUnknown answers with the IErrorInfo pointer, so every request for IUnknown yields the
        // same address.
        if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
            *ppv = static_cast<IErrorInfo*>(this);
        } else if (riid == IID_ICreateErrorInfo) {
            *ppv = static_cast<ICreateErrorInfo*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP GetGUID(GUID* pGUID) override {
        if (!pGUID) return E_INVALIDARG;
        *pGUID = guid_;
        return S_OK;
    }
    STDMETHODIMP GetSource(BSTR* out) override { return Copy(source_, out); }
    STDMETHODIMP GetDescription(BSTR* out) override { return Copy(description_, out); }
    STDMETHODIMP GetHelpFile(BSTR* out) override { return Copy(helpFile_, out); }
    STDMETHODIMP GetHelpContext(DWORD* pdw) override {
        if (!pdw) return E_INVALIDARG;
        *pdw = helpContext_;
        return S_OK;
    }

    STDMETHODIMP SetGUID(REFGUID rguid) override {
        guid_ = rguid;
        return S_OK;
    }
    STDMETHODIMP SetSource(LPOLESTR text) override { return Store(source_, text); }
    STDMETHODIMP SetDescription(LPOLESTR text) override { return Store(description_, text); }
    STDMETHODIMP SetHelpFile(LPOLESTR text) override { return Store(helpFile_, text); }
    STDMETHODIMP SetHelpContext(DWORD dw) override {
        helpContext_ = dw;
        return S_OK;
    }

private:
    // Hands out a fresh BSTR of the same length, embedded NULs included, which the caller frees.
    // An unset field gives S_OK with a null string.
    static HRESULT Copy(BSTR text, BSTR* out) {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (!text) return S_OK;
        *out = SysAllocStringLen(text, SysStringLen(text));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    // The new copy is made before the old one is freed, so on E_OUTOFMEMORY the field keeps its
    // previous text. A null text clears the field.
    static HRESULT Store(BSTR& slot, LPOLESTR text) {
        BSTR fresh = nullptr;
        if (text && !(fresh = SysAllocString(text))) return E_OUTOFMEMORY;
        SysFreeString(slot);
        slot = fresh;
        return S_OK;
    }

    GUID guid_{};
    BSTR source_ = nullptr;
    BSTR description_ = nullptr;
    BSTR helpFile_ = nullptr;
    DWORD helpContext_ = 0;
};

// The thread's error object, released when the thread ends.
struct ThreadError {
    IErrorInfo* info = nullptr;
    ~ThreadError() {
        if (info) info->Release();
    }
};
// thread_local gives each thread its own slot, and ThreadError's destructor drops the held
// reference when the thread exits.
thread_local ThreadError t_error;

}  // namespace

HRESULT STDAPICALLTYPE CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    auto* object = new (std::nothrow) ErrorObject();
    if (!object) return *pperrinfo = nullptr, E_OUTOFMEMORY;
    // The caller receives the reference taken here and releases it when done.
    object->AddRef();
    *pperrinfo = object;
    return S_OK;
}

HRESULT STDAPICALLTYPE SetErrorInfo(ULONG, IErrorInfo* perrinfo) {
    // AddRef comes before releasing the old object, so setting the object already held cannot free
    // it midway. A null perrinfo just clears the slot.
    if (perrinfo) perrinfo->AddRef();
    if (t_error.info) t_error.info->Release();
    t_error.info = perrinfo;
    return S_OK;
}

HRESULT STDAPICALLTYPE GetErrorInfo(ULONG, IErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = t_error.info;
    // Ownership of the thread's reference passes to the caller and the slot empties, so a second
    // call returns S_FALSE with null.
    t_error.info = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}

HRESULT STDAPICALLTYPE SetErrorInfoText(HRESULT hr, LPCOLESTR source, LPCOLESTR description) {
    ICreateErrorInfo* create = nullptr;
    // hr is returned whether or not an error object could be made, so a caller can write return
    // SetErrorInfoText(hr, ...) in one step.
    if (FAILED(CreateErrorInfo(&create))) return hr;
    create->SetSource(const_cast<LPOLESTR>(source));
    create->SetDescription(const_cast<LPOLESTR>(description));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
    return hr;
}

void WINAPI _com_issue_error(HRESULT hr) { throw _com_error(hr); }

void WINAPI _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid) {
    IErrorInfo* info = nullptr;
    ISupportErrorInfo* support = nullptr;
    if (punk && SUCCEEDED(punk->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)))) {
        // The thread's error object is taken only when the callee reports that riid supports error
        // info; otherwise the _com_error carries none.
        if (support->InterfaceSupportsErrorInfo(riid) == S_OK) GetErrorInfo(0, &info);
        support->Release();
    }
    throw _com_error(hr, info);
}

namespace corvane::ole::dispatch {

// Must run inside a catch handler, because the bare throw rethrows the active exception. With none
// active, this noexcept function ends in std::terminate.
HRESULT WINAPI HResultFromCurrentException() noexcept {
    try {
        throw;
    } catch (const _com_error& error) {
        IErrorInfo* info = error.ErrorInfo();
        if (info) {
            // SetErrorInfo takes its own reference, so the one obtained from ErrorInfo is released
            // right after.
            SetErrorInfo(0, info);
            info->Release();
        }
        return error.Error();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        try {
            // If converting what() or recording it throws, the nested handler still returns plain
            // E_FAIL.
            std::u16string text = corvane::ole::Utf8ToUtf16(error.what());
            return SetErrorInfoText(E_FAIL, nullptr, text.c_str());
        } catch (...) {
            return E_FAIL;
        }
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace corvane::ole::dispatch
