// Activation: apartments (one per thread that called CoInitializeEx), the
// class registry, and the in-process servers loaded for it, once per process.
#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <corvane/comobject.h>
#include "guid_text.h"
#include "objbase.h"
#include "registry_values.h"
#include "utf.h"

namespace {

thread_local int t_apartment_calls = 0;  // CoInitializeEx calls not yet matched on this thread
// Threads whose CoInitializeEx calls are not all matched; when the last one leaves, CoUninitialize
// asks idle servers to unload.
std::atomic<int> g_apartments{0};

// One entry per server path, matched by exact comparison of the registry's path text.
struct LoadedServer {
    std::string path;
    void* module = nullptr;
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    LPFNCANUNLOADNOW canUnloadNow = nullptr;
    int calls = 0;  // calls into the server under way: it is not unloaded meanwhile
};

// Guards g_servers and each entry's calls. CoFreeUnusedLibraries holds it while it asks servers
// whether they can unload.
std::mutex g_servers_mutex;
std::vector<LoadedServer> g_servers;

// The class-object entry of the server at path, loaded now if it is not yet;
// its call count raised until LeaveServer.
HRESULT EnterServer(const std::string& path, LPFNGETCLASSOBJECT& out) {
    // The lock is held across dlopen, so two threads asking for the same new path cannot both load
    // it and add two entries.
    std::lock_guard lock(g_servers_mutex);
    for (auto& server : g_servers) {
        if (server.path == path) {
            ++server.calls;
            out = server.getClassObject;
            return S_OK;
        }
    }
    // RTLD_NOW resolves every symbol now, so a missing dependency fails here rather than at some
    // later call into the server.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        std::u16string text = corvane::ole::Utf8ToUtf16(
            "The server " + path + " could not be loaded: " + (why ? why : "unknown reason"));
        return SetErrorInfoText(CO_E_DLLNOTFOUND, u"CoGetClassObject", text.c_str());
    }
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(::dlsym(module, "DllGetClassObject"));
    // Without DllGetClassObject the module is closed and not recorded, so the next request tries
    // the load again.
    if (!getClassObject) {
        ::dlclose(module);
        return CO_E_ERRORINDLL;
    }
    LoadedServer server;
    server.path = path;
    server.module = module;
    server.getClassObject = getClassObject;
    // May be null; such a server is never unloaded by CoFreeUnusedLibraries.
    server.canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(::dlsym(module, "DllCanUnloadNow"));
    // Starts at 1 because the caller is about to call in; the matching LeaveServer brings it back
    // to 0.
    server.calls = 1;
    g_servers.push_back(std::move(server));
    out = getClassObject;
    return S_OK;
}

void LeaveServer(const std::string& path) {
    std::lock_guard lock(g_servers_mutex);
    for (auto& server : g_servers)
        if (server.path == path) --server.calls;
}

}  // namespace

HRESULT STDAPICALLTYPE CoInitializeEx(LPVOID, DWORD dwCoInit) {
    // Only apartment-threaded mode is served. A multithreaded request gets RPC_E_CHANGED_MODE on a
    // thread already in an apartment, otherwise E_NOTIMPL, and is not counted.
    if (!(dwCoInit & COINIT_APARTMENTTHREADED)) return t_apartment_calls ? RPC_E_CHANGED_MODE : E_NOTIMPL;
    // Every call is counted, so each one needs its own CoUninitialize: after two calls (S_OK, then
    // S_FALSE) the count is 2.
    if (t_apartment_calls++ > 0) return S_FALSE;
    ++g_apartments;
    return S_OK;
}

HRESULT STDAPICALLTYPE CoInitialize(LPVOID pvReserved) {
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void STDAPICALLTYPE CoUninitialize() {
    if (t_apartment_calls == 0) return;
    // The && means g_apartments drops only when this thread's last call is matched; servers are
    // offered unloading when no thread is left in an apartment.
    if (--t_apartment_calls == 0 && --g_apartments == 0) CoFreeUnusedLibraries();
}

HRESULT STDAPICALLTYPE CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid,
                                        LPVOID* ppv) {
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    if (t_apartment_calls == 0) return CO_E_NOTINITIALIZED;
    // Only in-process servers exist here, so any other context reads as an unregistered class.
    if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    std::string path;
    LONG status = corvane::ole::ReadRegistryValue(
        "CLSID\\" + corvane::ole::GuidToUtf8(rclsid) + "\\InprocServer32", "", path);
    if (status != ERROR_SUCCESS || path.empty())
        return corvane::ole::RegistryFailure(status, REGDB_E_CLASSNOTREG);
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    HRESULT hr = EnterServer(path, getClassObject);
    if (FAILED(hr)) return hr;
    // Called outside the lock; the raised call count keeps CoFreeUnusedLibraries from unloading
    // the server meanwhile.
    hr = getClassObject(rclsid, riid, ppv);
    LeaveServer(path);
    return hr;
}

HRESULT STDAPICALLTYPE CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                        LPVOID* ppv) {
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    // The factory is released whatever CreateInstance returns.
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    return hr;
}

void STDAPICALLTYPE CoFreeUnusedLibraries() {
    std::lock_guard lock(g_servers_mutex);
    for (auto it = g_servers.begin(); it != g_servers.end();) {
        // Unloaded only when no call is under way and the server's DllCanUnloadNow answers S_OK;
        // erase yields the next entry.
        if (it->calls == 0 && it->canUnloadNow && it->canUnloadNow() == S_OK) {
            ::dlclose(it->module);
            it = g_servers.erase(it);
        } else {
            ++it;
        }
    }
}

HRESULT STDAPICALLTYPE CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (!lpszProgID || !lpclsid) return E_INVALIDARG;
    // Text opening with a brace is taken as a CLSID itself, not looked up as a ProgID.
    if (lpszProgID[0] == u'{') return CLSIDFromString(lpszProgID, lpclsid);
    std::string text;
    LONG status =
        corvane::ole::ReadRegistryValue(corvane::ole::Utf16ToUtf8(lpszProgID) + "\\CLSID", "", text);
    if (status != ERROR_SUCCESS) return corvane::ole::RegistryFailure(status, CO_E_CLASSSTRING);
    return corvane::ole::GuidFromUtf8(text, *lpclsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT STDAPICALLTYPE ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
    if (!lplpszProgID) return E_INVALIDARG;
    *lplpszProgID = nullptr;
    std::string text;
    LONG status =
        corvane::ole::ReadRegistryValue("CLSID\\" + corvane::ole::GuidToUtf8(clsid) + "\\ProgID", "", text);
    if (status != ERROR_SUCCESS) return corvane::ole::RegistryFailure(status, REGDB_E_CLASSNOTREG);
    std::u16string wide = corvane::ole::Utf8ToUtf16(text);
    // One unit more than the text for the terminating NUL, which copy does not write; the caller
    // frees the block with CoTaskMemFree.
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
    if (!out) return E_OUTOFMEMORY;
    wide.copy(out, wide.size());
    out[wide.size()] = 0;
    *lplpszProgID = out;
    return S_OK;
}
