/*
 * Wraps the registry calls on paths below HKEY_CLASSES_ROOT in helpers that take strings. Each
 * helper opens or creates a key, does one operation and closes the key again. The read, write,
 * list and delete helpers answer a LONG status, and listing and deleting treat a missing key as
 * success. RegistryFailureText and RegistryFailure turn the store's own failures into text that
 * names the registry file, and into error objects.
 */
#include "registry_values.h"

#include <corvane/comobject.h>
#include <corvane/hresult.h>
#include "registry_store.h"
#include "utf.h"

namespace corvane::ole {

LONG ReadRegistryValue(const std::string& keyPath, const std::string& valueName, std::string& out) {
    HKEY key = nullptr;
    LONG status = RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) return status;
    DWORD size = 0;
    // The first query passes no buffer, so it learns only the size in bytes. For values written by
    // WriteRegistryValue, that size counts the terminating zero.
    status = RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        std::string text(size, '\0');
        status = RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr,
                                  reinterpret_cast<LPBYTE>(text.data()), &size);
        if (status == ERROR_SUCCESS) {
            // Drops the counted terminating zero: Apartment comes back as 10 bytes and is cut to
            // 9. A size of zero gives an empty text.
            text.resize(size ? size - 1 : 0);
            out = std::move(text);
        }
    }
    // Closes the key after any query, successful or not, once the open has succeeded.
    RegCloseKey(key);
    return status;
}

LONG WriteRegistryValue(const std::string& keyPath, const std::string& valueName, const std::string& value) {
    HKEY key = nullptr;
    LONG status =
        RegCreateKeyExA(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return status;
    // The size passed includes the terminating zero, which ReadRegistryValue strips again.
    status = RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    return status;
}

LONG ListRegistrySubkeys(const std::string& keyPath, std::vector<std::string>& out) {
    out.clear();
    HKEY key = nullptr;
    LONG status = RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key);
    // A key that does not exist lists as empty instead of failing.
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    for (DWORD index = 0;; ++index) {
        // The buffer first holds 256 chars. On ERROR_MORE_DATA it is resized to the returned chars
        // and the same index is queried again.
        std::string name(256, '\0');
        DWORD chars = static_cast<DWORD>(name.size());
        status = RegEnumKeyExA(key, index, name.data(), &chars, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) {
            name.resize(chars);
            status = RegEnumKeyExA(key, index, name.data(), &chars, nullptr, nullptr, nullptr, nullptr);
        }
        // Enumeration stops at the first error. ERROR_NO_MORE_ITEMS is the normal end and becomes
        // success at the return; any other error is answered with the names read so far left in
        // out.
        if (status != ERROR_SUCCESS) break;
        name.resize(chars);
        out.push_back(std::move(name));
    }
    RegCloseKey(key);
    return status == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : status;
}

LONG DeleteRegistryTree(const std::string& keyPath) {
    LONG status = RegDeleteTreeA(HKEY_CLASSES_ROOT, keyPath.c_str());
    // Deleting a missing tree counts as done, so unregistering twice succeeds.
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

std::string RegistryFailureText(LONG status) {
    // Names the HKEY_CLASSES_ROOT file whichever status is given, since the helpers here use only
    // that hive.
    const std::string file = "The registry file " + registry::StorePath(registry::Hive::ClassesRoot);
    if (status == ERROR_REGISTRY_CORRUPT) return file + " is corrupt and has been left as it is";
    if (status == ERROR_REGISTRY_IO_FAILED) return file + " cannot be read or written";
    // Other statuses get the generic description of the HRESULT made from them.
    return HResultDescription(HRESULT_FROM_WIN32(status));
}

HRESULT RegistryFailure(LONG status, HRESULT otherwise) {
    // Only the store's two own errors keep their code and get an error object. Any other status is
    // replaced by otherwise.
    if (status == ERROR_REGISTRY_CORRUPT || status == ERROR_REGISTRY_IO_FAILED) {
        const HRESULT hr = HRESULT_FROM_WIN32(status);
        // The error object names the file, which the code alone cannot.
        return SetErrorInfoText(hr, u"Registry", Utf8ToUtf16(RegistryFailureText(status)).c_str());
    }
    return otherwise;
}

}  // namespace corvane::ole
