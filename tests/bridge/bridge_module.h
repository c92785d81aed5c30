// One edition of the bridge as its server file: where it is, and its entry
// points, called the way a registration tool calls them.
#pragma once

#include <ostream>
#include <string>

#include <windows.h>
#include <objbase.h>

namespace corvane::test {

enum class Edition { Current, Earlier };

inline std::string EditionName(Edition edition) {
    return edition == Edition::Current ? "Current" : "Earlier";
}
inline void PrintTo(Edition edition, std::ostream* out) { *out << EditionName(edition); }

// The server file of an edition in the build tree.
std::string BridgeModulePath(Edition edition);
// The ADO layer's server file (registered so that the bridge can create recordsets).
std::string AdoModulePath();

// A server file, loaded for the life of the object.
class ServerModule {
public:
    explicit ServerModule(const std::string& path);
    ~ServerModule();
    ServerModule(const ServerModule&) = delete;
    ServerModule& operator=(const ServerModule&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    HRESULT Register() const { return Call("DllRegisterServer"); }
    HRESULT Unregister() const { return Call("DllUnregisterServer"); }
    HRESULT CanUnloadNow() const { return Call("DllCanUnloadNow"); }
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** ppv) const;

private:
    HRESULT Call(const char* entry) const;

    HMODULE module_;
};

}  // namespace corvane::test
