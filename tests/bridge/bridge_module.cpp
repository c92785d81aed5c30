/*
 * Locates the server files of both bridge editions and of the ADO layer under the build directory,
 * and keeps one file loaded for an object's lifetime. Entry points are looked up by name at each
 * call, and a file that did not load or lacks the entry answers E_FAIL.
 */
#include "bridge_module.h"

#include "test_env.h"

namespace corvane::test {

std::string BridgeModulePath(Edition edition) {
    return BuildDir() + (edition == Edition::Current ? "/bridge/Corvane.so" : "/bridge-earlier/Corvane.so");
}

std::string AdoModulePath() { return BuildDir() + "/lib/libcorvane_ado.so"; }

ServerModule::ServerModule(const std::string& path) : module_(LoadLibrary(path.c_str())) {}

ServerModule::~ServerModule() {
    if (module_) FreeLibrary(module_);
}

HRESULT ServerModule::Call(const char* entry) const {
    using EntryPoint = HRESULT(STDAPICALLTYPE*)();
    auto proc = module_ ? reinterpret_cast<EntryPoint>(GetProcAddress(module_, entry)) : nullptr;
    return proc ? proc() : E_FAIL;
}

HRESULT ServerModule::GetClassObject(REFCLSID clsid, REFIID iid, void** ppv) const {
    auto proc = module_ ? reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module_, "DllGetClassObject"))
                        : nullptr;
    return proc ? proc(clsid, iid, ppv) : E_FAIL;
}

}  // namespace corvane::test
