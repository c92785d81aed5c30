// Type libraries: loading them from a module (or a bare library file), from
// the registry, registering and unregistering them; type information made from
// a member table; and the standard dispatch entry points.
#include <cstdio>
#include <memory>
#include <string>

#include <corvane/comobject.h>
#include "guid_text.h"
#include "module_resources.h"
#include "registry_store.h"
#include "registry_values.h"
#include "typeinfo.h"
#include "utf.h"

namespace {

using corvane::ole::GuidToUtf8;
using corvane::ole::Utf16ToUtf8;

// Library versions are written in hexadecimal, "1.0", "1.a".
std::string VersionText(WORD major, WORD minor) {
    // The widest result, two WORDs as ffff.ffff, takes 10 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%x.%x", major, minor);
    return text;
}

std::string TextOf(BSTR text) {
    // A null BSTR is read as empty, since SysStringLen gives 0 for it.
    return Utf16ToUtf8(std::u16string_view(text ? text : u"", SysStringLen(text)));
}

// Reads the TYPELIB resource numbered 1 from the module at path and parses it. When ReadResource
// reports TYPE_E_INVDATAREAD, a file starting with the CVTL signature is taken whole as a stored
// library instead. A missing resource becomes TYPE_E_CANTLOADLIBRARY, and bytes failing
// ParseTypeLib's checks become TYPE_E_INVDATAREAD. out is set only on success.
HRESULT LoadLibraryData(const std::string& path, std::shared_ptr<const corvane::ole::LibData>& out) {
    std::vector<BYTE> bytes;
    HRESULT hr = corvane::ole::ReadResource(path, "TYPELIB", 1, bytes);
    if (hr == TYPE_E_INVDATAREAD) {  // perhaps not a module but a bare library
        std::vector<BYTE> whole;
        if (SUCCEEDED(corvane::ole::ReadWholeFile(path, whole)) && whole.size() >= 4 &&
            std::equal(whole.begin(), whole.begin() + 4, "CVTL")) {
            bytes = std::move(whole);
            hr = S_OK;
        }
    }
    if (FAILED(hr)) return hr == TYPE_E_ELEMENTNOTFOUND ? TYPE_E_CANTLOADLIBRARY : hr;
    auto lib = corvane::ole::ParseTypeLib(bytes.data(), bytes.size());
    if (!lib) return TYPE_E_INVDATAREAD;
    out = std::make_shared<const corvane::ole::LibData>(std::move(*lib));
    return S_OK;
}

HRESULT RegistryResult(LONG status) {
    return status == ERROR_SUCCESS ? S_OK : corvane::ole::RegistryFailure(status, TYPE_E_REGISTRYACCESS);
}

}  // namespace

HRESULT STDAPICALLTYPE LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib) {
    if (!szFile || !pptlib) return E_INVALIDARG;
    *pptlib = nullptr;
    std::shared_ptr<const corvane::ole::LibData> lib;
    // Conversion and parsing can throw std::bad_alloc, reported as E_OUTOFMEMORY; *pptlib stays
    // null on every failure.
    try {
        HRESULT hr = LoadLibraryData(Utf16ToUtf8(szFile), lib);
        if (FAILED(hr)) return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *pptlib = corvane::ole::NewTypeLib(std::move(lib));
    return *pptlib ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDAPICALLTYPE LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID,
                                      ITypeLib** pptlib) {
    if (!pptlib) return E_INVALIDARG;
    *pptlib = nullptr;
    std::string path;
    // Reads the default value under TypeLib\{libid}\<version>\0\win32, the key RegisterTypeLib
    // writes. Version 1.10 is looked up as 1.a. The LCID argument is unused, so the 0 subkey is
    // always read.
    LONG status = corvane::ole::ReadRegistryValue(
        "TypeLib\\" + GuidToUtf8(rguid) + "\\" + VersionText(wVerMajor, wVerMinor) + "\\0\\win32", "", path);
    if (status != ERROR_SUCCESS) return corvane::ole::RegistryFailure(status, TYPE_E_LIBNOTREGISTERED);
    std::u16string wide = corvane::ole::Utf8ToUtf16(path);
    return LoadTypeLib(wide.c_str(), pptlib);
}

HRESULT STDAPICALLTYPE RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
    if (!ptlib || !szFullPath) return E_INVALIDARG;
    try {
        TLIBATTR* attr = nullptr;
        HRESULT hr = ptlib->GetLibAttr(&attr);
        if (FAILED(hr)) return hr;
        const GUID libid = attr->guid;
        const std::string version = VersionText(attr->wMajorVerNum, attr->wMinorVerNum);
        // The disk-image flag is dropped before the flags are stored under FLAGS as a decimal
        // number.
        const WORD flags = attr->wLibFlags & ~LIBFLAG_FHASDISKIMAGE;
        ptlib->ReleaseTLibAttr(attr);
        BSTR name = nullptr, doc = nullptr;
        ptlib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
        // The library's doc string is registered as the title when it is not empty; otherwise the
        // library's name is used.
        const std::string title = SysStringLen(doc) ? TextOf(doc) : TextOf(name);
        SysFreeString(name);
        SysFreeString(doc);

        const std::string path = Utf16ToUtf8(szFullPath);
        // Without szHelpDir, the directory part of the path is used, including its final slash:
        // /opt/app/lib.tlb gives /opt/app/. A path with no slash gives an empty string, because
        // npos + 1 wraps to 0.
        std::string helpDir = szHelpDir ? Utf16ToUtf8(szHelpDir) : path.substr(0, path.find_last_of('/') + 1);
        const std::string libKey = "TypeLib\\" + GuidToUtf8(libid) + "\\" + version;
        LONG status = corvane::ole::WriteRegistryValue(libKey, "", title);
        // Each write runs only if the one before succeeded, and the first failure ends
        // registration with its mapped HRESULT.
        if (status == ERROR_SUCCESS)
            status = corvane::ole::WriteRegistryValue(libKey + "\\FLAGS", "", std::to_string(flags));
        if (status == ERROR_SUCCESS)
            status = corvane::ole::WriteRegistryValue(libKey + "\\0\\win32", "", path);
        if (status == ERROR_SUCCESS)
            status = corvane::ole::WriteRegistryValue(libKey + "\\HELPDIR", "", helpDir);
        if (status != ERROR_SUCCESS) return RegistryResult(status);

        // Interfaces and their aliases, marshalled (were there marshalling) by
        // the automation proxy.
        const std::string proxy = "{00020424-0000-0000-C000-000000000046}";
        // Types of other kinds, and types whose information cannot be had, are skipped rather than
        // failing the registration.
        for (UINT i = 0; i < ptlib->GetTypeInfoCount(); ++i) {
            TYPEKIND kind;
            if (FAILED(ptlib->GetTypeInfoType(i, &kind)) ||
                (kind != TKIND_DISPATCH && kind != TKIND_INTERFACE && kind != TKIND_ALIAS))
                continue;
            ITypeInfo* info = nullptr;
            if (FAILED(ptlib->GetTypeInfo(i, &info))) continue;
            TYPEATTR* typeAttr = nullptr;
            BSTR typeName = nullptr;
            GUID iid{};
            if (SUCCEEDED(info->GetTypeAttr(&typeAttr))) {
                iid = typeAttr->guid;
                info->ReleaseTypeAttr(typeAttr);
            }
            info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr);
            info->Release();
            // Each interface key records the type's name and the proxy class. Its TypeLib subkey
            // holds the library ID as the default value and the version as Version, the pair
            // UnRegisterTypeLib matches on.
            const std::string key = "Interface\\" + GuidToUtf8(iid);
            status = corvane::ole::WriteRegistryValue(key, "", TextOf(typeName));
            SysFreeString(typeName);
            if (status == ERROR_SUCCESS)
                status = corvane::ole::WriteRegistryValue(key + "\\ProxyStubClsid32", "", proxy);
            if (status == ERROR_SUCCESS)
                status = corvane::ole::WriteRegistryValue(key + "\\TypeLib", "", GuidToUtf8(libid));
            if (status == ERROR_SUCCESS)
                status = corvane::ole::WriteRegistryValue(key + "\\TypeLib", "Version", version);
            if (status != ERROR_SUCCESS) return RegistryResult(status);
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// LCID and SYSKIND are not used.
HRESULT STDAPICALLTYPE UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID, SYSKIND) {
    try {
        const std::string libText = GuidToUtf8(libID);
        const std::string version = VersionText(wVerMajor, wVerMinor);
        // The interfaces registered against this library version.
        corvane::ole::registry::Key root;
        // A snapshot of the classes root. The lookups below read this snapshot, so the deletions
        // made afterwards do not show in it.
        LONG status = corvane::ole::registry::Load(corvane::ole::registry::Hive::ClassesRoot, root);
        if (status != ERROR_SUCCESS) return RegistryResult(status);
        std::vector<std::string> interfaces;
        if (auto* all = root.Find("Interface")) {
            for (const auto& key : all->subkeys) {
                auto* typeLib = key->Find("TypeLib");
                if (!typeLib) continue;
                std::string* owner = typeLib->FindValue("");
                std::string* owned = typeLib->FindValue("Version");
                // The library ID is compared ignoring ASCII case; the version text is compared
                // exactly.
                if (owner && owned && corvane::ole::EqualsIgnoringAsciiCase(*owner, libText) &&
                    *owned == version)
                    interfaces.push_back(key->name);
            }
        }
        // Matching interface keys are deleted first; the first failed deletion stops the call.
        for (const auto& iid : interfaces)
            if ((status = corvane::ole::DeleteRegistryTree("Interface\\" + iid)) != ERROR_SUCCESS)
                return RegistryResult(status);
        const std::string libKey = "TypeLib\\" + libText;
        auto* registered = root.Find("TypeLib") ? root.Find("TypeLib")->Find(libText) : nullptr;
        if (!registered || !registered->Find(version)) return TYPE_E_LIBNOTREGISTERED;
        if ((status = corvane::ole::DeleteRegistryTree(libKey + "\\" + version)) != ERROR_SUCCESS)
            return RegistryResult(status);
        std::vector<std::string> versions;
        // The remaining versions are read from the live registry after the deletion, and the
        // library's own key is removed only when none are left.
        if ((status = corvane::ole::ListRegistrySubkeys(libKey, versions)) != ERROR_SUCCESS)
            return RegistryResult(status);
        if (versions.empty()) status = corvane::ole::DeleteRegistryTree(libKey);
        return RegistryResult(status);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Builds type information by serializing the table into the stored form and parsing it back, so a
// table passes the same checks as a library file. The single resulting type is at index 0. Calls
// are then attached in order: the n-th entry without DISPMEMBER_UNLISTED gives its pfnCall to the
// n-th parsed member. With entry 1 unlisted, entries 0 and 2 fill members 0 and 1.
HRESULT STDAPICALLTYPE CreateDispTypeInfoFromTable(const DISPINTERFACEINFO* pinfo, ITypeInfo** pptinfo) {
    if (!pinfo || !pptinfo) return E_INVALIDARG;
    *pptinfo = nullptr;
    try {
        std::vector<BYTE> bytes = corvane::ole::SerializeInterface(*pinfo);
        auto lib = corvane::ole::ParseTypeLib(bytes.data(), bytes.size());
        if (!lib || lib->types.empty()) return E_INVALIDARG;
        // The calls, in the order the listed members were stored.
        auto& members = lib->types[0].members;
        std::size_t next = 0;
        for (UINT i = 0; i < pinfo->cMembers; ++i) {
            if (pinfo->members[i].wFuncFlags & DISPMEMBER_UNLISTED) continue;
            // There are more listed entries than parsed members, so the table and its stored form
            // disagree.
            if (next >= members.size()) return E_INVALIDARG;
            members[next++].call = pinfo->members[i].pfnCall;
        }
        *pptinfo =
            corvane::ole::NewTypeInfo(std::make_shared<const corvane::ole::LibData>(std::move(*lib)), 0);
        return *pptinfo ? S_OK : E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {  // a table the stored form cannot hold (names too long)
        return E_INVALIDARG;
    }
}

// Both dispatch helpers only forward to the type information; for a TypeInfo from this library
// they reach NamesToIds and InvokeMember.
HRESULT STDAPICALLTYPE DispGetIDsOfNames(ITypeInfo* ptinfo, OLECHAR** rgszNames, UINT cNames,
                                         DISPID* rgdispid) {
    if (!ptinfo) return E_INVALIDARG;
    return ptinfo->GetIDsOfNames(rgszNames, cNames, rgdispid);
}

HRESULT STDAPICALLTYPE DispInvoke(void* _this, ITypeInfo* ptinfo, DISPID dispidMember, WORD wFlags,
                                  DISPPARAMS* pparams, VARIANT* pvarResult, EXCEPINFO* pexcepinfo,
                                  UINT* puArgErr) {
    if (!ptinfo) return E_INVALIDARG;
    // _this is the object whose member is called and reaches Invoke as pvInstance.
    return ptinfo->Invoke(_this, dispidMember, wFlags, pparams, pvarResult, pexcepinfo, puArgErr);
}
