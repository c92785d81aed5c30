// The automation error as a C++ exception (_com_error), and smart pointer
// typedefs of the standard interfaces. Inside a component an automation error
// travels as a _com_error up to the one handler that turns it back into an
// HRESULT (and error object) at the interface boundary.
#pragma once

#include <utility>

#include "comutil.h"
#include "comip.h"
#include "oleauto.h"

#include <corvane/hresult.h>

class CORVANE_DLLEXPORT _com_error {
public:
    // Holds hr and, when given, the error object that describes it (its
    // reference is taken over unless fAddRef).
    explicit _com_error(HRESULT hr, IErrorInfo* perrinfo = nullptr, bool fAddRef = false) noexcept
        : hr_(hr), info_(perrinfo) {
        if (info_ && fAddRef) info_->AddRef();
    }
    _com_error(const _com_error& other) noexcept : hr_(other.hr_), info_(other.info_) {
        if (info_) info_->AddRef();
    }
    _com_error& operator=(const _com_error& other) noexcept {
        if (this != &other) {
            if (other.info_) other.info_->AddRef();
            if (info_) info_->Release();
            hr_ = other.hr_;
            info_ = other.info_;
        }
        return *this;
    }
    ~_com_error() {
        if (info_) info_->Release();
    }

    HRESULT Error() const noexcept { return hr_; }
    // The error object, with a reference for the caller, or null.
    IErrorInfo* ErrorInfo() const noexcept {
        if (info_) info_->AddRef();
        return info_;
    }
    // What the error object says; empty without one.
    _bstr_t Description() const { return Text(&IErrorInfo::GetDescription); }
    _bstr_t Source() const { return Text(&IErrorInfo::GetSource); }
    // The readable text of the HRESULT itself (UTF-8).
    LPCSTR ErrorMessage() const noexcept { return HResultDescription(hr_); }

private:
    _bstr_t Text(HRESULT (STDMETHODCALLTYPE IErrorInfo::*get)(BSTR*)) const {
        BSTR text = nullptr;
        if (info_ && SUCCEEDED((info_->*get)(&text))) return _bstr_t(text, false);
        return _bstr_t();
    }

    HRESULT hr_;
    IErrorInfo* info_;
};

_COM_SMARTPTR_TYPEDEF(IUnknown, __uuidof(IUnknown));
_COM_SMARTPTR_TYPEDEF(IDispatch, __uuidof(IDispatch));
_COM_SMARTPTR_TYPEDEF(IClassFactory, __uuidof(IClassFactory));
_COM_SMARTPTR_TYPEDEF(IErrorInfo, __uuidof(IErrorInfo));
_COM_SMARTPTR_TYPEDEF(ICreateErrorInfo, __uuidof(ICreateErrorInfo));
_COM_SMARTPTR_TYPEDEF(ISupportErrorInfo, __uuidof(ISupportErrorInfo));
_COM_SMARTPTR_TYPEDEF(ITypeInfo, __uuidof(ITypeInfo));
_COM_SMARTPTR_TYPEDEF(ITypeLib, __uuidof(ITypeLib));
