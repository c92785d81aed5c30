// The layer's module as an in-process server: the classes Connection and
// Recordset are created through COM (CoCreateInstance, or _com_ptr_t's
// CreateInstance) once the module is registered, as ADODB.Connection and
// ADODB.Recordset, from the type library it carries.
#include "ado_type_library.h"
#include <corvane/comobject.h>
#include "connection_object.h"
#include <corvane/olersrc.h>
#include "recordset_object.h"

CORVANE_TYPELIB_RESOURCE(corvane::ado::kAdoLibrary);
CORVANE_SELFREGISTER_RESOURCE();

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return CoServerGetClassObject<corvane::ado::ConnectionObject, corvane::ado::RecordsetObject>(rclsid, riid,
                                                                                                 ppv);
}

STDAPI DllCanUnloadNow() { return CoServerCanUnloadNow(); }

STDAPI DllRegisterServer() {
    return CoRegisterServerModule(reinterpret_cast<const void*>(&DllRegisterServer));
}

STDAPI DllUnregisterServer() {
    return CoUnregisterServerModule(reinterpret_cast<const void*>(&DllRegisterServer));
}
