/*
 * Keeps, in the current user's registry, one record per invoice id under a key per ledger. The key
 * is named by a 64-bit hash of the UTF-8 connection string, and its "Ledger" value holds the full
 * string so that two ledgers whose names hash alike are told apart. A record stores three
 * %-escaped fields joined by tabs. Find, Record and Forget each open the key afresh through
 * RegistryKey, which closes it on every path, including raised errors.
 */
#include "PendingIssues.h"

#include <winreg.h>

#include <cstdio>
#include <vector>

#include <comdef.h>

#include "AutomationError.h"
#include "BstrText.h"
#include "LedgerText.h"

namespace bridge {
namespace {

constexpr char kLedgerValue[] = "Ledger";
constexpr char kSeparator = '\t';

// Both conversions go through a BSTR: UTF-16 to UTF-8 and back.
std::string Utf8(std::u16string_view text) { return MakeBstr(text).utf8(); }
std::u16string Utf16(const std::string& text) { return std::u16string(View(_bstr_t(text))); }

// FNV-1a, 64 bits, as 16 hex digits: a registry key name for any text.
std::string KeyName(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3u;
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return name;
}

std::string Escaped(std::u16string_view text) {
    std::string out;
    for (unsigned char c : Utf8(text)) {
        // Escaping the tab keeps the separator out of every field, and escaping % keeps the
        // encoding reversible; "a\tb" is stored as "a%09b".
        if (c < 0x20 || c == 0x7f || c == '%') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A % without two hex digits after it, such as "%4" at the end, gives no value, which Find turns
// into a registry-corrupt error.
std::optional<std::u16string> Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return Utf16(out);
}

// An empty record yields one field and a stray extra tab yields four; anything but three fields is
// refused.
std::optional<CardIssue> Parse(std::string_view record) {
    std::vector<std::u16string> fields;
    while (true) {
        const std::size_t tab = record.find(kSeparator);
        auto field = Unescaped(record.substr(0, tab));
        if (!field) return std::nullopt;
        fields.push_back(std::move(*field));
        if (tab == std::string_view::npos) break;
        record.remove_prefix(tab + 1);
    }
    if (fields.size() != 3) return std::nullopt;
    return CardIssue{std::move(fields[0]), std::move(fields[1]), std::move(fields[2])};
}

// An open registry key, closed on every path.
class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() {
        if (key_) RegCloseKey(key_);
    }
    HKEY* Address() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// The text of a value: no value when there is none; raises when the registry
// cannot be read.
std::optional<std::string> QueryText(HKEY key, const char* name) {
    DWORD size = 0;
    LSTATUS status = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    std::string text(size, '\0');
    if (status == ERROR_SUCCESS)
        status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size);
    if (status != ERROR_SUCCESS)
        RaiseError(HRESULT_FROM_WIN32(status), u"The record of issued invoices cannot be read");
    // Drops the terminating NUL that SetText stores with the text.
    text.resize(size ? size - 1 : 0);
    return text;
}

LSTATUS SetText(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

// The value names are the id's decimal digits, as IdText gives them.
std::string IdName(std::int32_t sbvid) { return Utf8(IdText(sbvid)); }

}  // namespace

// ledger_ is declared before key_ and so is initialized first, which the hash in key_ needs.
PendingIssues::PendingIssues(std::u16string_view connectionString)
    : ledger_(Utf8(connectionString)), key_(std::string(kPendingIssuesKey) + "\\" + KeyName(ledger_)) {}

std::optional<CardIssue> PendingIssues::Find(std::int32_t sbvid) const {
    RegistryKey key;
    const LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_READ, key.Address());
    // No key means nothing is recorded for this ledger.
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (status != ERROR_SUCCESS)
        RaiseError(HRESULT_FROM_WIN32(status), u"The record of issued invoices cannot be read");
    // A key with no "Ledger" value, or one holding another ledger's string, gives no record.
    if (QueryText(key.Get(), kLedgerValue) != ledger_) return std::nullopt;  // another ledger's
    const auto record = QueryText(key.Get(), IdName(sbvid).c_str());
    if (!record) return std::nullopt;
    auto issue = Parse(*record);
    if (!issue)
        RaiseError(HRESULT_FROM_WIN32(ERROR_REGISTRY_CORRUPT),
                   u"The record of the invoice issued on the tax card cannot be read: " + Utf16(*record));
    return issue;
}

bool PendingIssues::Record(std::int32_t sbvid, const CardIssue& issue) const {
    RegistryKey key;
    // The key is created when missing.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, key.Address(), nullptr) != ERROR_SUCCESS)
        return false;
    // The key may hold another ledger whose text hashes alike: then no record.
    try {
        const auto ledger = QueryText(key.Get(), kLedgerValue);
        if (!ledger) {
            if (SetText(key.Get(), kLedgerValue, ledger_) != ERROR_SUCCESS) return false;
        } else if (*ledger != ledger_) {
            return false;
        }
    } catch (const _com_error&) {
        // A failed read of "Ledger" becomes false, like every other failure of Record.
        return false;
    }
    const std::string record =
        Escaped(issue.number) + kSeparator + Escaped(issue.typeCode) + kSeparator + Escaped(issue.ledgerCode);
    // A later Record for the same id replaces the earlier one.
    return SetText(key.Get(), IdName(sbvid).c_str(), record) == ERROR_SUCCESS;
}

bool PendingIssues::Forget(std::int32_t sbvid) const {
    RegistryKey key;
    LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_ALL_ACCESS, key.Address());
    // A missing key or value already means no record, so both count as success.
    if (status == ERROR_FILE_NOT_FOUND) return true;
    if (status == ERROR_SUCCESS) status = RegDeleteValueA(key.Get(), IdName(sbvid).c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace bridge
