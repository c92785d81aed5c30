// COM activation: apartments, creating objects through the class registry,
// the in-process servers loaded for it, and GUID text.
#pragma once

#include "unknwn.h"

// Apartment models. Only the apartment model is provided: each thread that
// uses COM is its own apartment, and objects stay on the thread that made them.
enum COINIT { COINIT_APARTMENTTHREADED = 0x2, COINIT_MULTITHREADED = 0x0, COINIT_DISABLE_OLE1DDE = 0x4 };

// Where a class may run. Only in-process servers exist here.
enum CLSCTX {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
    CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
    CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
};

// Makes the calling thread an apartment: S_OK the first time, S_FALSE when it
// already is one (each call is matched by CoUninitialize). COINIT_MULTITHREADED
// answers RPC_E_CHANGED_MODE on a thread that is an apartment, E_NOTIMPL otherwise.
WINOLEAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
WINOLEAPI CoInitialize(LPVOID pvReserved);
// Ends one CoInitializeEx. When the last apartment of the process ends, the
// servers that answer DllCanUnloadNow with S_OK are unloaded.
WINOLEAPI_(void) CoUninitialize();

// The class factory of rclsid: its server's path comes from the registry
// (CLSID\{clsid}\InprocServer32), the server is loaded once per process and its
// DllGetClassObject asked. CO_E_NOTINITIALIZED on a thread without
// CoInitializeEx; REGDB_E_CLASSNOTREG when the class is not registered;
// CO_E_DLLNOTFOUND when the server cannot be loaded; CO_E_ERRORINDLL when it
// lacks DllGetClassObject; else what DllGetClassObject answers.
WINOLEAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);
// A new object of rclsid through its class factory.
WINOLEAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                           LPVOID* ppv);
// Unloads every loaded server whose DllCanUnloadNow answers S_OK.
WINOLEAPI_(void) CoFreeUnusedLibraries();

// The class registered under a ProgID (the default value of ProgID\CLSID), or
// CO_E_CLASSSTRING when there is none. A "{...}" text is read as the CLSID itself.
WINOLEAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// A new text (free with CoTaskMemFree) holding the ProgID of clsid.
WINOLEAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case) into lpsz of cchMax
// characters; answers the characters written including the NUL, 0 when too small.
WINOLEAPI_(int) StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// Reads "{...}" (any case); CO_E_CLASSSTRING when malformed.
WINOLEAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
WINOLEAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid);

// Memory that crosses an interface (texts handed out by ProgIDFromCLSID).
WINOLEAPI_(LPVOID) CoTaskMemAlloc(std::size_t cb);
WINOLEAPI_(void) CoTaskMemFree(LPVOID pv);

// Two entry points of an in-process server, as activation calls them.
typedef HRESULT(STDAPICALLTYPE* LPFNGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT(STDAPICALLTYPE* LPFNCANUNLOADNOW)();
