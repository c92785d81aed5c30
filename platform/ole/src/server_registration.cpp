// Self-registration of servers that carry their type library: what
// DllRegisterServer writes and DllUnregisterServer removes.
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include <corvane/comobject.h>
#include <corvane/hresult.h>
#include "guid_text.h"
#include "registry_values.h"
#include "utf.h"

namespace {

using corvane::ole::GuidToUtf8;

// The path the module was loaded by, made absolute: the name the caller gave
// (a link such as libx.so, which an upgrade points at the new libx.so.N),
// never the file it resolves to today. Only "." parts are dropped: ".." after
// a link is not the same as leaving out the part before it.
std::string ModulePath(const void* address) {
    Dl_info info{};
    if (!address || !::dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return {};
    std::string given = info.dli_fname;
    if (given.front() != '/') {
        char current[PATH_MAX];
        if (!::getcwd(current, sizeof current)) return given;
        given = std::string(current) + "/" + given;
    }
    std::string path;
    std::size_t start = 0;
    while (start <= given.size()) {
        std::size_t end = given.find('/', start);
        if (end == std::string::npos) end = given.size();
        const std::string part = given.substr(start, end - start);
        if (!part.empty() && part != ".") path += "/" + part;
        start = end + 1;
    }
    return path.empty() ? "/" : path;
}

std::string TextOf(BSTR text) {
    return corvane::ole::Utf16ToUtf8(std::u16string_view(text ? text : u"", SysStringLen(text)));
}

struct ClassEntry {
    GUID clsid;
    std::string name;
};

// The library of the module at path: its id, version, name and creatable classes.
HRESULT Describe(const std::string& path, ITypeLib*& lib, TLIBATTR& attr, std::string& name,
                 std::vector<ClassEntry>& classes) {
    std::u16string wide = corvane::ole::Utf8ToUtf16(path);
    HRESULT hr = LoadTypeLib(wide.c_str(), &lib);
    if (FAILED(hr)) return hr;
    TLIBATTR* libAttr = nullptr;
    if (FAILED(hr = lib->GetLibAttr(&libAttr))) return hr;
    attr = *libAttr;
    lib->ReleaseTLibAttr(libAttr);
    BSTR libName = nullptr;
    lib->GetDocumentation(-1, &libName, nullptr, nullptr, nullptr);
    name = TextOf(libName);
    SysFreeString(libName);
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        TYPEKIND kind;
        ITypeInfo* info = nullptr;
        if (FAILED(lib->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS ||
            FAILED(lib->GetTypeInfo(i, &info)))
            continue;
        TYPEATTR* typeAttr = nullptr;
        BSTR className = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&typeAttr))) {
            if (typeAttr->wTypeFlags & TYPEFLAG_FCANCREATE) {
                info->GetDocumentation(MEMBERID_NIL, &className, nullptr, nullptr, nullptr);
                classes.push_back({typeAttr->guid, TextOf(className)});
                SysFreeString(className);
            }
            info->ReleaseTypeAttr(typeAttr);
        }
        info->Release();
    }
    return S_OK;
}

HRESULT Fail(HRESULT hr, HRESULT cause) {
    const bool storeFailed = cause == HRESULT_FROM_WIN32(ERROR_REGISTRY_CORRUPT) ||
                             cause == HRESULT_FROM_WIN32(ERROR_REGISTRY_IO_FAILED);
    const std::string why = storeFailed ? corvane::ole::RegistryFailureText(HRESULT_CODE(cause))
                                        : std::string(HResultDescription(cause));
    std::u16string text = corvane::ole::Utf8ToUtf16(std::string(HResultDescription(hr)) + ": " + why);
    return SetErrorInfoText(hr, u"DllRegisterServer", text.c_str());
}

// A server module as registering and unregistering it see it: its path and
// what its type library says of it.
struct ServerModule {
    std::string path;
    TLIBATTR attr{};
    std::string libName;
    std::vector<ClassEntry> classes;
};

// Finds the module that holds addressInModule and reads its type library
// into module; with registerLibrary it also registers that library. Answers
// E_INVALIDARG for an address in no module, and SELFREG_E_TYPELIB (with its
// error object) when the library cannot be read or registered.
HRESULT OpenServerModule(const void* addressInModule, bool registerLibrary, ServerModule& module) {
    module.path = ModulePath(addressInModule);
    if (module.path.empty()) return E_INVALIDARG;
    ITypeLib* lib = nullptr;
    HRESULT hr = Describe(module.path, lib, module.attr, module.libName, module.classes);
    if (SUCCEEDED(hr) && registerLibrary) {
        std::u16string widePath = corvane::ole::Utf8ToUtf16(module.path);
        hr = RegisterTypeLib(lib, widePath.c_str(), nullptr);
    }
    if (lib) lib->Release();
    return FAILED(hr) ? Fail(SELFREG_E_TYPELIB, hr) : S_OK;
}

}  // namespace

DWORD STDAPICALLTYPE GetModuleFileNameFromAddress(const void* address, LPSTR lpFilename, DWORD nSize) {
    std::string path = ModulePath(address);
    if (path.empty() || !lpFilename || nSize <= path.size()) return 0;
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

HRESULT STDAPICALLTYPE CoRegisterServerModule(const void* addressInModule) {
    try {
        ServerModule module;
        if (HRESULT hr = OpenServerModule(addressInModule, true, module); FAILED(hr)) return hr;
        const auto& [path, attr, libName, classes] = module;
        char version[16];
        std::snprintf(version, sizeof version, "%x.%x", attr.wMajorVerNum, attr.wMinorVerNum);
        for (const auto& cls : classes) {
            const std::string clsid = GuidToUtf8(cls.clsid);
            const std::string key = "CLSID\\" + clsid;
            const std::string progId = libName + "." + cls.name;
            const std::pair<std::string, std::pair<std::string, std::string>> values[] = {
                {key, {"", cls.name}},
                {key + "\\InprocServer32", {"", path}},
                {key + "\\InprocServer32", {"ThreadingModel", "Apartment"}},
                {key + "\\ProgID", {"", progId}},
                {key + "\\TypeLib", {"", GuidToUtf8(attr.guid)}},
                {key + "\\Version", {"", version}},
                {progId, {"", cls.name}},
                {progId + "\\CLSID", {"", clsid}},
            };
            for (const auto& [at, value] : values) {
                LONG status = corvane::ole::WriteRegistryValue(at, value.first, value.second);
                if (status != ERROR_SUCCESS) return Fail(SELFREG_E_CLASS, HRESULT_FROM_WIN32(status));
            }
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT STDAPICALLTYPE CoUnregisterServerModule(const void* addressInModule) {
    try {
        ServerModule module;
        if (HRESULT hr = OpenServerModule(addressInModule, false, module); FAILED(hr)) return hr;
        for (const auto& cls : module.classes) {
            const std::string clsid = GuidToUtf8(cls.clsid);
            const std::string progId = module.libName + "." + cls.name;
            // The ProgID goes only while it still names this class.
            std::string named;
            LONG status = corvane::ole::ReadRegistryValue(progId + "\\CLSID", "", named);
            if (status == ERROR_SUCCESS && corvane::ole::EqualsIgnoringAsciiCase(named, clsid))
                status = corvane::ole::DeleteRegistryTree(progId);
            else if (status == ERROR_FILE_NOT_FOUND)
                status = ERROR_SUCCESS;
            if (status == ERROR_SUCCESS) status = corvane::ole::DeleteRegistryTree("CLSID\\" + clsid);
            if (status != ERROR_SUCCESS) return Fail(SELFREG_E_CLASS, HRESULT_FROM_WIN32(status));
        }
        const HRESULT hr = UnRegisterTypeLib(module.attr.guid, module.attr.wMajorVerNum,
                                             module.attr.wMinorVerNum, 0, SYS_WIN32);
        if (FAILED(hr) && hr != TYPE_E_LIBNOTREGISTERED) return Fail(SELFREG_E_TYPELIB, hr);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
