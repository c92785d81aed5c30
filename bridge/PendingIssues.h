// Invoices the tax card has issued whose write-back into the ledger has not
// been committed yet.
//
// The card and the ledger share no transaction: when the card has issued an
// invoice and the write-back then fails (the ledger refuses the update, the
// connection is lost, the commit fails, the process dies), the ledger is rolled
// back but the card keeps the invoice. So the card's answer is recorded here,
// outside the ledger's transaction, before the write-back, and removed once
// the write-back is committed. The next SaveBill of the same invoice in the
// same ledger finds the record and writes that answer back instead of asking
// the card for a second invoice.
//
// The records live in the registry of the user (HKEY_CURRENT_USER):
//
//   Software\K470Corvane\PendingIssues\<ledger key>
//       "Ledger"  = the ledger's connection string, as its connection tells it
//       "<SBVID>" = "<number>\t<type code>\t<ledger code>"
//
// The ledger key is 16 hex digits of a hash of the connection string; the
// "Ledger" value tells which ledger it is (and guards against a collision).
// The ledger code is the invoice's cSBVCode as it was before the issue. Texts
// are %-escaped (%, tab and control characters as %XX). Each change is one
// locked read-modify-replace of the registry file, so processes that issue at
// once never lose each other's records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bridge {

struct CardIssue {
    std::u16string number;      // eight digits, as written back
    std::u16string typeCode;    // at most ten characters, as written back
    std::u16string ledgerCode;  // cSBVCode before the issue (empty for Null)
};

class PendingIssues {
public:
    // The records of the ledger that connectionString names.
    explicit PendingIssues(std::u16string_view connectionString);

    // The card's answer recorded for sbvid, if any. A registry that cannot be
    // read raises an automation error: an unknown answer is not taken for none.
    std::optional<CardIssue> Find(std::int32_t sbvid) const;
    // Records the card's answer; false when the registry could not be written.
    bool Record(std::int32_t sbvid, const CardIssue& issue) const;
    // Removes the record (nothing when there is none); false when it could not.
    bool Forget(std::int32_t sbvid) const;

private:
    std::string ledger_;  // the connection string, UTF-8
    std::string key_;     // below HKEY_CURRENT_USER
};

// The registry key below HKEY_CURRENT_USER that holds every ledger's records.
inline constexpr const char* kPendingIssuesKey = "Software\\K470Corvane\\PendingIssues";

}  // namespace bridge
