// The records that keep every ledger invoice on the tax card at most once.
//
// The card and the ledger share no transaction. So before the card is asked
// to issue an invoice, a record says that it may be on the card (the intent);
// when the card has answered, the record holds the answer; once the ledger has
// committed the write-back, the record goes. A call that finds a record never
// asks the card again: with the answer it writes that back; with only the
// intent the earlier issue's outcome is unknown, and an operator looks at the
// card and settles it (corvane-ledger pending, settle, forget).
//
// Records live in the user's part of the registry (HKEY_CURRENT_USER, a file
// of the user's own), one key per ledger:
//
//   Software\K470Corvane\PendingIssues\<16 hex digits: a hash of the identity>
//       "Ledger"  = the ledger's identity (LedgerIdentity.h; no password)
//       "<SBVID>" = "intent\t<code>"
//                   "issued\t<code>\t<number>\t<type code>"
//
// <code> is the invoice's cSBVCode before the issue ("" for Null). <number>
// and <type code> are what the card answered, usable by the ledger or not:
// "=" and the text, or "null" or "empty". Texts are %-escaped (%, tab and
// control characters as %XX). Every change is one locked, flushed replacement
// of the user's registry file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <winreg.h>

namespace bridge {

// A value the card answered in InfoNumber or InfoTypeCode.
struct CardValue {
    enum class Kind { Text, Null, Empty };
    Kind kind = Kind::Empty;
    std::string text;  // Text: UTF-8
    bool operator==(const CardValue&) const = default;
};

struct IssueRecord {
    bool answered = false;   // false: only the intent, the outcome is unknown
    std::string ledgerCode;  // cSBVCode before the issue, UTF-8
    CardValue number;        // answered only
    CardValue typeCode;      // answered only
    bool operator==(const IssueRecord&) const = default;
};

// A record's value text, and back (no value for a text that is no record).
std::string FormatIssueRecord(const IssueRecord& record);
std::optional<IssueRecord> ParseIssueRecord(std::string_view text);

// The registry key below HKEY_CURRENT_USER that holds every ledger's records.
inline constexpr const char* kIssueRecordsKey = "Software\\K470Corvane\\PendingIssues";

// The records of one ledger. Each function answers the registry's status:
// ERROR_SUCCESS, or why the records could not be read or written.
class IssueRecords {
public:
    // The ledger that connectionString opens (see LedgerIdentity).
    explicit IssueRecords(std::string_view connectionString);

    const std::string& Ledger() const { return ledger_; }

    // The record of sbvid, if there is one.
    LSTATUS Find(std::int32_t sbvid, std::optional<IssueRecord>* record) const;
    // Writes the record of sbvid, durably (one flushed replacement of the
    // file once the ledger's key exists).
    LSTATUS Write(std::int32_t sbvid, const IssueRecord& record) const;
    // Removes the record of sbvid; *removed says whether there was one.
    LSTATUS Remove(std::int32_t sbvid, bool* removed = nullptr) const;

    struct Entry {
        std::string id;                     // the value's name: SBVID
        std::optional<IssueRecord> record;  // no value: a text that is no record
        std::string text;                   // the value as stored
    };
    // Every record of the ledger, in the order they were made.
    LSTATUS All(std::vector<Entry>* entries) const;

    // Why status: its description and the file of the user's registry, for a
    // message ("Access is denied: /home/u/.config/corvane/user-registry").
    static std::string Reason(LSTATUS status);

private:
    std::string ledger_;
    std::string key_;
};

}  // namespace bridge
