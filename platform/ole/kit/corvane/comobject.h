// Writing an in-process server: a dual-interface object whose IUnknown and
// IDispatch come from its member table (CoDispatchObject), its class factory
// (CoClassFactory), the four entry points' helpers, and the server's
// bookkeeping for DllCanUnloadNow. Each module that includes this header keeps
// its own count of live objects and locks.
//
//   class Account final : public CoDispatchObject<Account, IAccount, kAccount> {
//       STDMETHODIMP Deposit(LONG* amount, BSTR* note, VARIANT_BOOL* ok) override;
//       ...
//   };
//   STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
//       return CoServerGetClassObject<Account>(clsid, iid, ppv);
//   }
//   STDAPI DllCanUnloadNow() { return CoServerCanUnloadNow(); }
//   STDAPI DllRegisterServer() { return CoRegisterServerModule(reinterpret_cast<const
//   void*>(&DllRegisterServer)); } STDAPI DllUnregisterServer() { return
//   CoUnregisterServerModule(reinterpret_cast<const void*>(&DllRegisterServer)); }
//
// The apartment rule: an object is entered on the thread that created it.
// Its IDispatch (GetTypeInfo, GetIDsOfNames, Invoke) and its class factory's
// CreateInstance answer RPC_E_WRONG_THREAD on any other thread; AddRef, Release
// and QueryInterface work from any thread.
#pragma once

#include <atomic>
#include <thread>

#include <corvane/dispmember.h>
#include <objbase.h>

// --- what the layer does for servers -----------------------------------------------
// The path of the module file that holds address, into lpFilename of nSize
// bytes (NUL included); answers the length written, 0 when it does not fit or
// the address is in no module.
STDAPI_(DWORD) GetModuleFileNameFromAddress(const void* address, LPSTR lpFilename, DWORD nSize);
// DllRegisterServer of a server that carries its type library: registers the
// library (RegisterTypeLib) and, for every creatable class in it,
// CLSID\{clsid} (class name), InprocServer32 (the module's path, ThreadingModel
// Apartment), ProgID (library name, a point, class name), TypeLib, Version,
// and the ProgID key with its CLSID. SELFREG_E_TYPELIB or SELFREG_E_CLASS
// when the registry cannot be written.
STDAPI CoRegisterServerModule(const void* addressInModule);
// Removes everything CoRegisterServerModule wrote.
STDAPI CoUnregisterServerModule(const void* addressInModule);
// Leaves an error object on the thread with source and description; answers hr
// (to be returned by the failing method).
STDAPI SetErrorInfoText(HRESULT hr, LPCOLESTR source, LPCOLESTR description);

namespace corvane::ole {

struct ModuleCounts {
    std::atomic<LONG> objects{0};
    std::atomic<LONG> locks{0};
};
// One per module: the variable is hidden, so every server has its own.
[[gnu::visibility("hidden")]] inline ModuleCounts g_module_counts;

// The type information of one member table, made once per module and released
// when the module goes.
template <const DISPINTERFACEINFO& Info>
ITypeInfo* TableTypeInfo() noexcept {
    struct Holder {
        ITypeInfo* info = nullptr;
        Holder() noexcept {
            if (FAILED(CreateDispTypeInfoFromTable(&Info, &info))) info = nullptr;
        }
        ~Holder() {
            if (info) info->Release();
        }
    };
    static Holder holder;
    return holder.info;
}

}  // namespace corvane::ole

// The reference count of an object that implements Interfaces: AddRef and
// Release for all of them at once, from any thread; the last Release deletes
// the object. The destructor comes after the interfaces' methods in the
// vtable, so the interfaces keep the platform's layout.
template <class... Interfaces>
class CoRefCounted : public Interfaces... {
public:
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

protected:
    CoRefCounted() = default;
    virtual ~CoRefCounted() = default;

private:
    std::atomic<ULONG> refs_{0};
};

// S_OK when no object of this module is alive and no lock is held.
inline HRESULT CoServerCanUnloadNow() noexcept {
    const auto& counts = corvane::ole::g_module_counts;
    return counts.objects.load() == 0 && counts.locks.load() == 0 ? S_OK : S_FALSE;
}

template <class Derived, class Interface, const DISPINTERFACEINFO& Info>
class CoDispatchObject : public CoRefCounted<Interface, ISupportErrorInfo> {
public:
    CoDispatchObject(const CoDispatchObject&) = delete;
    CoDispatchObject& operator=(const CoDispatchObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || IsOwnInterface(riid)) {
            *ppv = static_cast<Interface*>(this);
        } else if (riid == IID_ISupportErrorInfo) {
            *ppv = static_cast<ISupportErrorInfo*>(this);
        } else {
            return E_NOINTERFACE;
        }
        this->AddRef();
        return S_OK;
    }

    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override {
        if (!ppTInfo) return E_POINTER;
        *ppTInfo = nullptr;
        if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
        if (iTInfo != 0) return DISP_E_BADINDEX;
        ITypeInfo* info = corvane::ole::TableTypeInfo<Info>();
        if (!info) return E_OUTOFMEMORY;
        info->AddRef();
        *ppTInfo = info;
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                               DISPID* rgDispId) override {
        if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        ITypeInfo* info = corvane::ole::TableTypeInfo<Info>();
        return info ? DispGetIDsOfNames(info, rgszNames, cNames, rgDispId) : E_OUTOFMEMORY;
    }
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
        if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        ITypeInfo* info = corvane::ole::TableTypeInfo<Info>();
        if (!info) return E_OUTOFMEMORY;
        return DispInvoke(static_cast<Interface*>(this), info, dispIdMember, wFlags, pDispParams, pVarResult,
                          pExcepInfo, puArgErr);
    }

    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override {
        return riid == IID_IDispatch || IsOwnInterface(riid) ? S_OK : S_FALSE;
    }

protected:
    CoDispatchObject() noexcept { ++corvane::ole::g_module_counts.objects; }
    ~CoDispatchObject() override { --corvane::ole::g_module_counts.objects; }

    // For a failing method: leaves an error object naming this interface as
    // its source, and answers hr.
    static HRESULT Error(LPCOLESTR description, HRESULT hr = E_FAIL) noexcept {
        return SetErrorInfoText(hr, Info.name, description);
    }
    bool OnOwnerThread() const noexcept { return std::this_thread::get_id() == owner_; }

private:
    static bool IsOwnInterface(REFIID riid) noexcept {
        if (riid == Info.iid) return true;
        for (UINT i = 0; i < Info.cAliases; ++i)
            if (riid == Info.aliases[i].iid) return true;
        return false;
    }

    const std::thread::id owner_ = std::this_thread::get_id();
};

// The class factory of T: every CreateInstance makes a new, independent T. A
// factory counts as a live object of its module, and LockServer as a lock.
template <class T>
class CoClassFactory final : public CoRefCounted<IClassFactory> {
public:
    CoClassFactory() noexcept { ++corvane::ole::g_module_counts.objects; }
    ~CoClassFactory() override { --corvane::ole::g_module_counts.objects; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        this->AddRef();
        return S_OK;
    }
    STDMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
        if (!ppvObject) return E_POINTER;
        *ppvObject = nullptr;
        if (pUnkOuter) return CLASS_E_NOAGGREGATION;
        if (std::this_thread::get_id() != owner_) return RPC_E_WRONG_THREAD;
        T* object = new (std::nothrow) T();
        if (!object) return E_OUTOFMEMORY;
        object->AddRef();
        HRESULT hr = object->QueryInterface(riid, ppvObject);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL fLock) override {
        if (fLock)
            ++corvane::ole::g_module_counts.locks;
        else
            --corvane::ole::g_module_counts.locks;
        return S_OK;
    }

private:
    const std::thread::id owner_ = std::this_thread::get_id();
};

// DllGetClassObject of a server whose creatable classes are Classes (each with
// its CLSID declared by CORVANE_UUID): CLASS_E_CLASSNOTAVAILABLE for any other.
template <class... Classes>
HRESULT CoServerGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) noexcept {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    ((factory == nullptr && rclsid == __uuidof(Classes)
          ? (factory = new (std::nothrow) CoClassFactory<Classes>(), 0)
          : 0),
     ...);
    if (!factory) {
        bool known = ((rclsid == __uuidof(Classes)) || ...);
        return known ? E_OUTOFMEMORY : CLASS_E_CLASSNOTAVAILABLE;
    }
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}
