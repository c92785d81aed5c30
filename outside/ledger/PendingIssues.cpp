/*
 * Lists and removes the records of issues that the registry keeps under HKEY_CURRENT_USER, one
 * subkey per ledger. WithLedgerKey enumerates the subkeys of the PendingIssues key and hands the
 * first one whose "Ledger" value equals the connection string exactly to a callback. PendingIssues
 * reads the other values of that subkey as id and record pairs. ForgetPendingIssue deletes the
 * value named by the id. Any registry failure other than a missing key or value is thrown as
 * _com_error through Check.
 */
#include "PendingIssues.h"

#include <comdef.h>
#include <winreg.h>

#include <optional>

namespace ledger {
namespace {

constexpr const char* kPendingIssuesKey = "Software\\K470Corvane\\PendingIssues";
constexpr const char* kLedgerValue = "Ledger";

void Check(LSTATUS status) {
    // The LSTATUS is wrapped as an HRESULT and thrown as a _com_error.
    if (status != ERROR_SUCCESS) _com_issue_error(HRESULT_FROM_WIN32(status));
}

// Closes its handle on destruction; copying is deleted so a handle is never closed twice.
class Key {
public:
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    HKEY* Address() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

std::optional<std::string> Text(HKEY key, const char* name) {
    DWORD size = 0;
    // The first call asks only for the size in bytes; the second reads into a buffer of that size.
    LSTATUS status = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    Check(status);
    std::string text(size, '\0');
    Check(RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size));
    // The size counts the terminating NUL, which is dropped: "abc" gives size 4 and a length of 3.
    // A size of 0 gives an empty string.
    text.resize(size ? size - 1 : 0);
    return text;
}

// Runs found on the open key of connection's records, if there is one.
template <class Found>
void WithLedgerKey(const std::string& connection, REGSAM access, Found found) {
    Key all;
    LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, kPendingIssuesKey, 0, KEY_READ, all.Address());
    // Without the key there are no records: the callback is not run.
    if (status == ERROR_FILE_NOT_FOUND) return;
    Check(status);
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD length = sizeof name;
        status = RegEnumKeyExA(all.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) return;
        // A name longer than the 256-byte buffer is skipped.
        if (status == ERROR_MORE_DATA) continue;  // not a key the bridge makes
        Check(status);
        Key ledger;
        Check(RegOpenKeyExA(all.Get(), name, 0, access, ledger.Address()));
        // A subkey without a "Ledger" value gives nullopt, which never equals. The comparison is
        // exact and case-sensitive.
        if (Text(ledger.Get(), kLedgerValue) == connection) {
            found(ledger.Get());
            return;
        }
    }
}

}  // namespace

std::vector<PendingIssue> PendingIssues(const std::string& connection) {
    std::vector<PendingIssue> issues;
    WithLedgerKey(connection, KEY_READ, [&](HKEY key) {
        for (DWORD index = 0;; ++index) {
            char name[256];
            DWORD length = sizeof name;
            DWORD size = 0;
            LSTATUS status = RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, &size);
            if (status == ERROR_NO_MORE_ITEMS) return;
            if (status == ERROR_MORE_DATA) continue;
            Check(status);
            // "Ledger" names the connection, not an invoice.
            if (std::string(name) == kLedgerValue) continue;
            // A value that vanished between enumeration and reading is skipped.
            if (auto record = Text(key, name)) issues.push_back({name, std::move(*record)});
        }
    });
    return issues;
}

bool ForgetPendingIssue(const std::string& connection, long id) {
    bool removed = false;
    WithLedgerKey(connection, KEY_ALL_ACCESS, [&](HKEY key) {
        // The value name is the id in decimal, so 42 deletes "42".
        const LSTATUS status = RegDeleteValueA(key, std::to_string(id).c_str());
        if (status == ERROR_FILE_NOT_FOUND) return;
        Check(status);
        removed = true;
    });
    return removed;
}

}  // namespace ledger
