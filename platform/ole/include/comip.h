// _com_ptr_t: a smart pointer that holds one reference to an interface and
// releases it on every path. Declare one with _COM_SMARTPTR_TYPEDEF(IFoo,
// __uuidof(IFoo)), which names it IFooPtr.
#pragma once

#include <utility>

#include "objbase.h"
#include "comutil.h"

template <class Interface, const IID* piid>
struct _com_IIID {
    typedef Interface ThisInterface;
    static const IID& GetIID() noexcept { return *piid; }
};

template <class _IIID>
class _com_ptr_t {
public:
    typedef typename _IIID::ThisInterface Interface;
    static const IID& GetIID() noexcept { return _IIID::GetIID(); }

    _com_ptr_t() noexcept = default;
    _com_ptr_t(std::nullptr_t) noexcept {}
    // Adds a reference to p.
    _com_ptr_t(Interface* p) noexcept : p_(p) { _AddRef(); }
    // Takes over the caller's reference when fAddRef is false.
    _com_ptr_t(Interface* p, bool fAddRef) noexcept : p_(p) {
        if (fAddRef) _AddRef();
    }
    _com_ptr_t(const _com_ptr_t& other) noexcept : p_(other.p_) { _AddRef(); }
    _com_ptr_t(_com_ptr_t&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    // Any other interface, or an object in a variant: asks it for this interface
    // (null when it has none).
    template <class Other>
    _com_ptr_t(const _com_ptr_t<Other>& other) noexcept {
        _QueryFrom(other.GetInterfacePtr());
    }
    explicit _com_ptr_t(IUnknown* punk) noexcept requires(!std::is_same_v<Interface, IUnknown>) {
        _QueryFrom(punk);
    }
    explicit _com_ptr_t(const _variant_t& var) {
        _variant_t object;
        if (FAILED(VariantChangeType(&object, &var, 0, VT_UNKNOWN))) _com_issue_error(DISP_E_TYPEMISMATCH);
        _QueryFrom(object.punkVal);
    }
    // Creates an object of clsid (CoCreateInstance); throws nothing, answers the HRESULT.
    explicit _com_ptr_t(REFCLSID clsid, IUnknown* pOuter = nullptr,
                        DWORD dwClsContext = CLSCTX_ALL) noexcept {
        CreateInstance(clsid, pOuter, dwClsContext);
    }
    ~_com_ptr_t() { _Release(); }

    _com_ptr_t& operator=(_com_ptr_t other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    _com_ptr_t& operator=(Interface* p) noexcept {
        if (p != p_) {
            if (p) p->AddRef();
            _Release();
            p_ = p;
        }
        return *this;
    }
    _com_ptr_t& operator=(std::nullptr_t) noexcept {
        _Release();
        return *this;
    }

    HRESULT CreateInstance(REFCLSID clsid, IUnknown* pOuter = nullptr,
                           DWORD dwClsContext = CLSCTX_ALL) noexcept {
        _Release();
        return CoCreateInstance(clsid, pOuter, dwClsContext, GetIID(), reinterpret_cast<void**>(&p_));
    }
    // By ProgID, or by a "{...}" class identifier.
    HRESULT CreateInstance(LPCOLESTR progIdOrClsid, IUnknown* pOuter = nullptr,
                           DWORD dwClsContext = CLSCTX_ALL) noexcept {
        _Release();
        if (!progIdOrClsid) return E_INVALIDARG;
        CLSID clsid;
        HRESULT hr = CLSIDFromProgID(progIdOrClsid, &clsid);
        return FAILED(hr) ? hr : CreateInstance(clsid, pOuter, dwClsContext);
    }
    HRESULT CreateInstance(LPCSTR progIdOrClsid, IUnknown* pOuter = nullptr,
                           DWORD dwClsContext = CLSCTX_ALL) noexcept {
        try {
            return CreateInstance(static_cast<const OLECHAR*>(_bstr_t(progIdOrClsid)), pOuter, dwClsContext);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    template <class Q>
    HRESULT QueryInterface(REFIID iid, Q** pp) const noexcept {
        return p_ ? p_->QueryInterface(iid, reinterpret_cast<void**>(pp)) : E_POINTER;
    }

    void Attach(Interface* p) noexcept {
        _Release();
        p_ = p;
    }
    Interface* Detach() noexcept { return std::exchange(p_, nullptr); }
    // Releases the reference held; throws E_POINTER when there is none.
    void Release() {
        if (!p_) _com_issue_error(E_POINTER);
        _Release();
    }
    void AddRef() {
        if (!p_) _com_issue_error(E_POINTER);
        p_->AddRef();
    }

    Interface* GetInterfacePtr() const noexcept { return p_; }
    Interface*& GetInterfacePtr() noexcept { return p_; }
    operator Interface*() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    // Throws E_POINTER when empty.
    Interface* operator->() const {
        if (!p_) _com_issue_error(E_POINTER);
        return p_;
    }
    Interface& operator*() const {
        if (!p_) _com_issue_error(E_POINTER);
        return *p_;
    }
    // Releases what is held and answers the address for an out parameter.
    Interface** operator&() noexcept {
        _Release();
        return &p_;
    }

    friend bool operator==(const _com_ptr_t& a, const _com_ptr_t& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const _com_ptr_t& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    void _AddRef() noexcept {
        if (p_) p_->AddRef();
    }
    void _Release() noexcept {
        if (Interface* p = std::exchange(p_, nullptr)) p->Release();
    }
    template <class Other>
    void _QueryFrom(Other* other) noexcept {
        _Release();
        if (other) other->QueryInterface(GetIID(), reinterpret_cast<void**>(&p_));
    }

    Interface* p_ = nullptr;
};

#define _COM_SMARTPTR_TYPEDEF(Interface, IID) typedef _com_ptr_t<_com_IIID<Interface, &(IID)>> Interface##Ptr
