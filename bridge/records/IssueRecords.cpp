/*
 * Stores each ledger's issue records as string values under one HKEY_CURRENT_USER key per ledger.
 * FormatIssueRecord and ParseIssueRecord turn a record into its tab-separated text and back,
 * escaping fields so that codes and card texts cannot break them. IssueRecords names the key from
 * a hash of the ledger identity, and every access goes through OpenLedgerKey. OpenLedgerKey checks
 * the key's "Ledger" value, so a hash shared with another ledger is never taken for this one.
 * Find, Remove and All treat a missing or foreign key as no records, and Write creates the key
 * when it is missing.
 */
#include "IssueRecords.h"

#include <winerror.h>
#include <corvane/hresult.h>
#include <corvane/registry.h>

#include <cstdio>

#include "LedgerIdentity.h"

namespace bridge {
namespace {

constexpr char kLedgerValue[] = "Ledger";
constexpr char kSeparator = '\t';

// FNV-1a, 64 bits, as 16 hex digits: a registry key name for any text.
std::string KeyName(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    // Each byte, including each byte of a multi-byte UTF-8 character, enters the hash, so equal
    // identities always give the same key name.
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3u;
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return name;
}

std::string Escaped(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        // Bytes 0x80 and up pass through unchanged, so UTF-8 text stays readable. A tab becomes
        // %09 and "%" itself becomes %25, which keeps Unescaped unambiguous.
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

std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A "%" needs two more characters, so "%4" at the end fails, as does a non-hex digit, and
        // the whole text is then no record.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string FormatValue(const CardValue& value) {
    switch (value.kind) {
        case CardValue::Kind::Null:
            return "null";
        case CardValue::Kind::Empty:
            return "empty";
        case CardValue::Kind::Text:
            break;
    }
    // The "=" prefix keeps a text "null" ("=null") apart from the Null kind ("null").
    return "=" + Escaped(value.text);
}

std::optional<CardValue> ParseValue(std::string_view field) {
    if (field == "null") return CardValue{CardValue::Kind::Null, {}};
    if (field == "empty") return CardValue{CardValue::Kind::Empty, {}};
    if (field.empty() || field.front() != '=') return std::nullopt;
    auto text = Unescaped(field.substr(1));
    if (!text) return std::nullopt;
    return CardValue{CardValue::Kind::Text, std::move(*text)};
}

// Each record's value name is the sbvid in decimal: 1004 gives "1004", and a negative sbvid keeps
// its minus sign.
std::string IdName(std::int32_t sbvid) { return std::to_string(sbvid); }

// An open registry key, closed on every path.
class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() { Close(); }
    // The slot for a key about to be opened: a key still held is closed first,
    // so opening again into the same RegistryKey loses no handle.
    HKEY* Address() {
        Close();
        return &key_;
    }
    HKEY Get() const { return key_; }

private:
    void Close() {
        if (key_) RegCloseKey(key_);
        key_ = nullptr;
    }

    HKEY key_ = nullptr;
};

LSTATUS QueryText(HKEY key, const char* name, std::optional<std::string>* text) {
    text->reset();
    DWORD size = 0;
    LSTATUS status = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
    // A missing value is not an error; the answer is success with no text.
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    std::string value(size, '\0');
    if (status == ERROR_SUCCESS)
        status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &size);
    if (status != ERROR_SUCCESS) return status;
    // The size counts the terminating NUL that SetText stores, and resize drops it; a zero size
    // gives an empty text.
    value.resize(size ? size - 1 : 0);
    *text = std::move(value);
    return ERROR_SUCCESS;
}

LSTATUS SetText(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

// Opens the ledger's key when it is this ledger's: ERROR_FILE_NOT_FOUND when
// there is none, ERROR_BADKEY when another ledger's identity hashes alike.
LSTATUS OpenLedgerKey(const std::string& path, const std::string& ledger, REGSAM access, RegistryKey* key) {
    LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, key->Address());
    if (status != ERROR_SUCCESS) return status;
    std::optional<std::string> named;
    if ((status = QueryText(key->Get(), kLedgerValue, &named)) != ERROR_SUCCESS) return status;
    // A key without its "Ledger" value counts as none, so Write writes the identity again.
    if (!named) return ERROR_FILE_NOT_FOUND;
    return *named == ledger ? ERROR_SUCCESS : ERROR_BADKEY;
}

}  // namespace

std::string FormatIssueRecord(const IssueRecord& record) {
    if (!record.answered) return std::string("intent") + kSeparator + Escaped(record.ledgerCode);
    return std::string("issued") + kSeparator + Escaped(record.ledgerCode) + kSeparator +
           FormatValue(record.number) + kSeparator + FormatValue(record.typeCode);
}

std::optional<IssueRecord> ParseIssueRecord(std::string_view text) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = text.find(kSeparator);
        // Splitting always yields at least one field, so fields[0] exists even for an empty text,
        // which then matches neither form. For example, "intent\tA%09B" gives two fields and the
        // code "A\tB".
        fields.push_back(text.substr(0, tab));
        if (tab == std::string_view::npos) break;
        text.remove_prefix(tab + 1);
    }
    IssueRecord record;
    if (fields[0] == "intent" && fields.size() == 2) {
        record.answered = false;
    } else if (fields[0] == "issued" && fields.size() == 4) {
        record.answered = true;
        auto number = ParseValue(fields[2]);
        auto typeCode = ParseValue(fields[3]);
        if (!number || !typeCode) return std::nullopt;
        record.number = std::move(*number);
        record.typeCode = std::move(*typeCode);
    } else {
        return std::nullopt;
    }
    auto code = Unescaped(fields[1]);
    if (!code) return std::nullopt;
    record.ledgerCode = std::move(*code);
    return record;
}

// key_ is built from ledger_, which is declared first and so is initialized first.
IssueRecords::IssueRecords(std::string_view connectionString)
    : ledger_(LedgerIdentity(connectionString)),
      key_(std::string(kIssueRecordsKey) + "\\" + KeyName(ledger_)) {}

LSTATUS IssueRecords::Find(std::int32_t sbvid, std::optional<IssueRecord>* record) const {
    record->reset();
    RegistryKey key;
    LSTATUS status = OpenLedgerKey(key_, ledger_, KEY_READ, &key);
    // No key, or a key holding another ledger's identity, means this sbvid has no record.
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_BADKEY) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    std::optional<std::string> text;
    if ((status = QueryText(key.Get(), IdName(sbvid).c_str(), &text)) != ERROR_SUCCESS) return status;
    if (!text) return ERROR_SUCCESS;
    *record = ParseIssueRecord(*text);
    // A text that parses as no record leaves *record empty and reports ERROR_REGISTRY_CORRUPT.
    return *record ? ERROR_SUCCESS : ERROR_REGISTRY_CORRUPT;
}

LSTATUS IssueRecords::Write(std::int32_t sbvid, const IssueRecord& record) const {
    RegistryKey key;
    LSTATUS status = OpenLedgerKey(key_, ledger_, KEY_ALL_ACCESS, &key);
    // Unlike the readers, Write returns ERROR_BADKEY as a failure rather than writing into another
    // ledger's key.
    if (status == ERROR_FILE_NOT_FOUND) {
        // The ledger's first record: its key, then the identity it belongs to.
        RegistryKey made;
        status = RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, made.Address(), nullptr);
        if (status == ERROR_SUCCESS) status = SetText(made.Get(), kLedgerValue, ledger_);
        // Reopening through OpenLedgerKey checks the identity just written before the record goes
        // in.
        if (status == ERROR_SUCCESS) status = OpenLedgerKey(key_, ledger_, KEY_ALL_ACCESS, &key);
    }
    if (status != ERROR_SUCCESS) return status;
    return SetText(key.Get(), IdName(sbvid).c_str(), FormatIssueRecord(record));
}

LSTATUS IssueRecords::Remove(std::int32_t sbvid, bool* removed) const {
    // *removed is cleared first, so every early return reports no removal.
    if (removed) *removed = false;
    RegistryKey key;
    LSTATUS status = OpenLedgerKey(key_, ledger_, KEY_ALL_ACCESS, &key);
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_BADKEY) return ERROR_SUCCESS;
    if (status == ERROR_SUCCESS) status = RegDeleteValueA(key.Get(), IdName(sbvid).c_str());
    // A value already gone counts as success, with *removed left false.
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (status == ERROR_SUCCESS && removed) *removed = true;
    return status;
}

LSTATUS IssueRecords::All(std::vector<Entry>* entries) const {
    entries->clear();
    RegistryKey key;
    LSTATUS status = OpenLedgerKey(key_, ledger_, KEY_READ, &key);
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_BADKEY) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    for (DWORD index = 0;; ++index) {
        char name[64];
        DWORD length = sizeof name;
        DWORD size = 0;
        status = RegEnumValueA(key.Get(), index, name, &length, nullptr, nullptr, nullptr, &size);
        if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (status == ERROR_MORE_DATA) continue;  // a name no record has
        if (status != ERROR_SUCCESS) return status;
        // The identity value shares the key with the records and is skipped.
        if (std::string_view(name) == kLedgerValue) continue;
        std::optional<std::string> text;
        if ((status = QueryText(key.Get(), name, &text)) != ERROR_SUCCESS) return status;
        if (!text) continue;  // removed in between
        // A text that is no record still appears, with an empty record beside its stored text.
        entries->push_back({name, ParseIssueRecord(*text), *text});
    }
}

std::string IssueRecords::Reason(LSTATUS status) {
    std::string reason = HResultDescription(HRESULT_FROM_WIN32(status));
    char file[4096];
    const DWORD size = RegGetKeyStoreFileA(HKEY_CURRENT_USER, file, sizeof file);
    // The file path is added only when the call returns a non-zero size that fits the buffer.
    if (size != 0 && size <= sizeof file) reason += std::string(": ") + file;
    return reason;
}

}  // namespace bridge
