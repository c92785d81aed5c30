// The registry functions over the file-backed store. A key handle remembers
// its hive and path; every call reads the hive's file anew (or changes it
// under the lock), so processes that share the file see each other's keys.
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "registry_store.h"
#include "utf.h"
#include "winreg.h"
#include <corvane/registry.h>

// A handle holds no pointer into the store, only the hive and the path components, so each call
// finds its key again in the current file.
struct HKEY__ {
    corvane::ole::registry::Hive hive;
    std::vector<std::string> path;
};

namespace {

using corvane::ole::registry::Hive;
using corvane::ole::registry::Key;
using Path = std::vector<std::string>;

std::mutex g_handles_mutex;
// Handles are checked against this set before being dereferenced. A closed or foreign pointer gets
// ERROR_INVALID_HANDLE.
std::set<HKEY> g_handles;  // the handles open in this process

bool IsRoot(HKEY key) { return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER; }

// The hive and path of an open key or a root.
LONG PathOf(HKEY key, Hive& hive, Path& out) {
    // The two predefined roots are not in g_handles; each resolves to an empty path in its hive.
    if (IsRoot(key)) {
        hive = key == HKEY_CLASSES_ROOT ? Hive::ClassesRoot : Hive::CurrentUser;
        out.clear();
        return ERROR_SUCCESS;
    }
    std::lock_guard lock(g_handles_mutex);
    if (!key || !g_handles.count(key)) return ERROR_INVALID_HANDLE;
    hive = key->hive;
    out = key->path;
    return ERROR_SUCCESS;
}

// The components of "A\B\C" appended to base. Key names hold no control
// characters (nor, by construction, a backslash).
LONG Append(Path base, LPCSTR subKey, Path& out) {
    // base is taken by value and only moved into out on success. A null subKey yields base itself.
    if (subKey) {
        std::string_view rest = subKey;
        while (!rest.empty()) {
            std::size_t slash = rest.find('\\');
            std::string_view part = rest.substr(0, slash);
            for (char c : part)
                if (static_cast<unsigned char>(c) < 0x20) return ERROR_INVALID_PARAMETER;
            // Empty components are dropped. With base {CLSID}, "X\InprocServer32" gives {CLSID, X,
            // InprocServer32}, and doubled, leading or trailing backslashes add nothing.
            if (!part.empty()) base.emplace_back(part);
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
    }
    out = std::move(base);
    return ERROR_SUCCESS;
}

// Returns null as soon as one component is missing. An empty path yields root.
Key* Navigate(Key& root, const Path& path) {
    Key* key = &root;
    for (const auto& part : path)
        if (!(key = key->Find(part))) return nullptr;
    return key;
}

LONG OpenHandle(Hive hive, Path path, PHKEY phkResult) {
    // nothrow new turns allocation failure into an error code instead of an exception crossing the
    // C API.
    auto* handle = new (std::nothrow) HKEY__{hive, std::move(path)};
    if (!handle) return ERROR_NOT_ENOUGH_MEMORY;
    std::lock_guard lock(g_handles_mutex);
    g_handles.insert(handle);
    *phkResult = handle;
    return ERROR_SUCCESS;
}

// Runs read on the key hKey\subKey as stored now.
template <class Read>
LONG ReadKey(HKEY hKey, LPCSTR subKey, Read read) {
    Hive hive;
    Path base, path;
    LONG status = PathOf(hKey, hive, base);
    if (status == ERROR_SUCCESS) status = Append(base, subKey, path);
    if (status != ERROR_SUCCESS) return status;
    Key root;
    // The hive is read from its file on every call, so the tree seen is a fresh snapshot owned by
    // this frame.
    if ((status = corvane::ole::registry::Load(hive, root)) != ERROR_SUCCESS) return status;
    // Checking the handle's own key first tells a deleted handle (ERROR_KEY_DELETED) apart from a
    // missing subkey (ERROR_FILE_NOT_FOUND).
    if (!Navigate(root, base)) return ERROR_KEY_DELETED;
    Key* key = Navigate(root, path);
    return key ? read(*key) : ERROR_FILE_NOT_FOUND;
}

// Runs change on hKey under the lock; a deleted hKey answers ERROR_KEY_DELETED.
template <class ChangeKey>
LONG ChangeKeyOf(HKEY hKey, ChangeKey change) {
    Hive hive;
    Path base;
    LONG status = PathOf(hKey, hive, base);
    if (status != ERROR_SUCCESS) return status;
    // The handle's key is found again inside the update, so change sees the tree as it is at that
    // moment. change sets changed to report whether anything was altered.
    return corvane::ole::registry::Update(hive, [&](Key& root, bool& changed) -> LONG {
        Key* key = Navigate(root, base);
        return key ? change(root, *key, changed) : ERROR_KEY_DELETED;
    });
}

// Copies text and a NUL into data of *size bytes, as the query functions do.
LONG AnswerText(const std::string& text, LPBYTE data, LPDWORD size) {
    // needed counts the NUL, so "abc" needs 4. A null data pointer only reports the size.
    const DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (!data) {
        if (size) *size = needed;
        return ERROR_SUCCESS;
    }
    if (!size) return ERROR_INVALID_PARAMETER;
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, text.c_str(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG AnswerName(const std::string& name, LPSTR buffer, LPDWORD chars) {
    if (!buffer || !chars) return ERROR_INVALID_PARAMETER;
    // When the buffer is too small, *chars becomes the size including the NUL; on success it
    // becomes the length without it. For "abc" that is 4, then 3.
    if (*chars < name.size() + 1) {
        *chars = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *chars = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

}  // namespace

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM,
                               const _SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    Hive hive;
    Path base, path;
    LONG status = PathOf(hKey, hive, base);
    if (status == ERROR_SUCCESS) status = Append(base, lpSubKey, path);
    if (status != ERROR_SUCCESS) return status;
    // The depth limit applies to the full path from the top of the hive, not only to the new part.
    if (path.size() > corvane::ole::registry::kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
    bool created = false;
    status = ChangeKeyOf(hKey, [&](Key&, Key& key, bool& changed) -> LONG {
        Key* at = &key;
        // The walk starts at the handle's own key, so only components from lpSubKey are looked up
        // or created. changed is set only when a key is actually added.
        for (std::size_t i = base.size(); i < path.size(); ++i) {
            if (Key* found = at->Find(path[i])) {
                at = found;
            } else {
                at = &at->Child(path[i]);
                changed = created = true;
            }
        }
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) return status;
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    // The handle is opened only after the update has succeeded, so a failed create returns no
    // handle.
    return OpenHandle(hive, std::move(path), phkResult);
}

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    // ReadKey only confirms that the key exists. The path is then rebuilt below from the same
    // inputs that just succeeded.
    LONG status = ReadKey(hKey, lpSubKey, [](Key&) -> LONG { return ERROR_SUCCESS; });
    if (status != ERROR_SUCCESS) return status;
    Hive hive;
    Path base, path;
    PathOf(hKey, hive, base);
    Append(base, lpSubKey, path);
    return OpenHandle(hive, std::move(path), phkResult);
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
    if (IsRoot(hKey)) return ERROR_SUCCESS;
    std::lock_guard lock(g_handles_mutex);
    // The handle is erased before it is deleted, so closing the same handle twice fails with
    // ERROR_INVALID_HANDLE.
    if (!hKey || !g_handles.erase(hKey)) return ERROR_INVALID_HANDLE;
    delete hKey;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                              DWORD cbData) {
    // Only REG_SZ is stored. Null data is allowed only with a zero size, which gives an empty
    // string.
    if (dwType != REG_SZ || (!lpData && cbData)) return ERROR_INVALID_PARAMETER;
    std::string text(reinterpret_cast<const char*>(lpData ? lpData : reinterpret_cast<const BYTE*>("")),
                     cbData);
    // One trailing NUL is dropped, so "abc" stored with size 4 or size 3 ends up as the same text.
    if (!text.empty() && text.back() == '\0') text.pop_back();
    std::string name = lpValueName ? lpValueName : "";
    return ChangeKeyOf(hKey, [&](Key&, Key& key, bool& changed) -> LONG {
        if (std::string* value = key.FindValue(name)) {
            // changed stays false when the same text is written again.
            changed = *value != text;
            *value = text;
        } else {
            key.values.emplace_back(name, text);
            changed = true;
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData) {
    return ReadKey(hKey, nullptr, [&](Key& key) -> LONG {
        // A null name means the key's default value, which is stored under the empty name.
        std::string* value = key.FindValue(lpValueName ? lpValueName : "");
        if (!value) return ERROR_FILE_NOT_FOUND;
        // Every stored value is text, so the type reported is always REG_SZ.
        if (lpType) *lpType = REG_SZ;
        return AnswerText(*value, lpData, lpcbData);
    });
}

LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR,
                             LPDWORD, _FILETIME*) {
    return ReadKey(hKey, nullptr, [&](Key& key) -> LONG {
        // Indexes follow the stored order of subkeys. Because each call reloads the file, a change
        // between calls can shift them.
        if (dwIndex >= key.subkeys.size()) return ERROR_NO_MORE_ITEMS;
        return AnswerName(key.subkeys[dwIndex]->name, lpName, lpcchName);
    });
}

LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                             LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    return ReadKey(hKey, nullptr, [&](Key& key) -> LONG {
        if (dwIndex >= key.values.size()) return ERROR_NO_MORE_ITEMS;
        const auto& [name, value] = key.values[dwIndex];
        LONG status = AnswerName(name, lpValueName, lpcchValueName);
        if (status != ERROR_SUCCESS) return status;
        if (lpType) *lpType = REG_SZ;
        // The data is filled in only when a buffer or size was passed, so an enumeration that asks
        // only for names skips it.
        return lpData || lpcbData ? AnswerText(value, lpData, lpcbData) : ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    std::string name = lpValueName ? lpValueName : "";
    return ChangeKeyOf(hKey, [&](Key&, Key& key, bool& changed) -> LONG {
        for (auto it = key.values.begin(); it != key.values.end(); ++it) {
            // Names match ignoring ASCII case, and only the first match is removed.
            if (corvane::ole::EqualsIgnoringAsciiCase(it->first, name)) {
                key.values.erase(it);
                changed = true;
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

namespace {

// Removes hKey\subKey (with its subtree when whole); the root stays.
LONG DeleteKey(HKEY hKey, LPCSTR subKey, bool whole) {
    Hive hive;
    Path base, path;
    LONG status = PathOf(hKey, hive, base);
    if (status == ERROR_SUCCESS) status = Append(base, subKey, path);
    if (status != ERROR_SUCCESS) return status;
    // Deleting a predefined root itself is refused; a subkey below it, or an opened key, may be
    // deleted.
    if (path.size() <= base.size() && IsRoot(hKey)) return ERROR_ACCESS_DENIED;  // a root stays
    return ChangeKeyOf(hKey, [&](Key& root, Key&, bool& changed) -> LONG {
        // The parent is reached from the top of the hive through every component of path except
        // the last.
        Path parentPath(path.begin(), path.end() - 1);
        Key* parent = Navigate(root, parentPath);
        if (!parent) return ERROR_FILE_NOT_FOUND;
        for (auto it = parent->subkeys.begin(); it != parent->subkeys.end(); ++it) {
            if (!corvane::ole::EqualsIgnoringAsciiCase((*it)->name, path.back())) continue;
            // Without whole, a key that still has subkeys is refused. Its values do not prevent
            // deletion.
            if (!whole && !(*it)->subkeys.empty()) return ERROR_ACCESS_DENIED;
            parent->subkeys.erase(it);
            changed = true;
            return ERROR_SUCCESS;
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

}  // namespace

LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    return DeleteKey(hKey, lpSubKey, false);
}

LSTATUS WINAPI RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey) {
    // With no subkey, the key itself is kept and only emptied of its values and subkeys.
    if (lpSubKey && *lpSubKey) return DeleteKey(hKey, lpSubKey, true);
    return ChangeKeyOf(hKey, [&](Key&, Key& key, bool& changed) -> LONG {
        changed = !key.values.empty() || !key.subkeys.empty();
        key.values.clear();
        key.subkeys.clear();
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD) {
    if (dwType != REG_SZ || !lpData) return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    // Any missing keys along the way are created first; the string then goes into that key's
    // default value.
    LONG status = RegCreateKeyExA(hKey, lpSubKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return status;
    // The length includes the NUL, which RegSetValueExA drops again.
    status = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpData),
                            static_cast<DWORD>(std::strlen(lpData) + 1));
    // The temporary handle is closed whatever the set returned.
    RegCloseKey(key);
    return status;
}

DWORD WINAPI RegGetStoreFileA(LPSTR lpBuffer, DWORD cch) {
    return RegGetKeyStoreFileA(HKEY_CLASSES_ROOT, lpBuffer, cch);
}

DWORD WINAPI RegGetKeyStoreFileA(HKEY hKey, LPSTR lpBuffer, DWORD cch) {
    Hive hive;
    Path path;
    if (PathOf(hKey, hive, path) != ERROR_SUCCESS) return 0;
    const std::string file = corvane::ole::registry::StorePath(hive);
    // Copies only when cch leaves room for the NUL. The return is always the length including the
    // NUL, so a call with a null buffer tells the size needed; an invalid handle returns 0.
    if (lpBuffer && cch > file.size()) std::memcpy(lpBuffer, file.c_str(), file.size() + 1);
    return static_cast<DWORD>(file.size() + 1);
}
