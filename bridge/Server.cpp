// The in-process server: its four entry points, and the resources it carries
// (the type library K470Corvane as TYPELIB 1, and the version block's mark of
// a self-registering server).
#include <corvane/comobject.h>
#include <olectl.h>
#include <corvane/olersrc.h>

#include "clsCorvane.h"

CORVANE_TYPELIB_RESOURCE(kK470Corvane);
CORVANE_SELFREGISTER_RESOURCE();

// Registers the type library from the server's own resource, the class with
// its ProgID and this file as its apartment-threaded in-process server, and
// the interface identifiers against the type library.
STDAPI DllRegisterServer() {
    return CoRegisterServerModule(reinterpret_cast<const void*>(&DllRegisterServer));
}

// Removes everything DllRegisterServer wrote.
STDAPI DllUnregisterServer() {
    return CoUnregisterServerModule(reinterpret_cast<const void*>(&DllRegisterServer));
}

// A class factory for clsCorvane; CLASS_E_CLASSNOTAVAILABLE for any other class.
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return CoServerGetClassObject<clsCorvane>(rclsid, riid, ppv);
}

// S_OK once no object is alive and no lock is held on the class factory.
STDAPI DllCanUnloadNow() { return CoServerCanUnloadNow(); }
