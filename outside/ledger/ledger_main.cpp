// corvane-ledger: the sales-ledger application. It keeps sales invoices in an
// ADO database (SQLite by default, PostgreSQL by connection string) and issues
// and voids them on the tax card through the invoice bridge, which it creates
// by ProgID through the registry. See --help.
#include <objbase.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "InvoiceBridge.h"
#include "LedgerDatabase.h"
#include "LedgerOptions.h"
#include "IssueRecords.h"

namespace {

using corvane::cli::Escaped;

constexpr int kExitAllTrue = corvane::cli::kExitSuccess;
constexpr int kExitNotAllTrue = corvane::cli::kExitRefused;
constexpr int kExitUnreachable = corvane::cli::kExitUnreachable;
constexpr int kExitUsage = corvane::cli::kExitUsage;

// The calling thread as a COM apartment for the life of the program.
class Apartment {
public:
    Apartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~Apartment() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    HRESULT result() const { return hr_; }

private:
    HRESULT hr_;
};

std::string Describe(const _com_error& error) {
    const _bstr_t description = error.Description();
    return description.length() != 0 ? description.utf8() : std::string(error.ErrorMessage());
}

void PrintAnswer(const char* verb, long id, const ledger::CallAnswer& answer) {
    // A call may leave errMsg as it was passed, empty (the earlier edition
    // does so for some of the card's codes).
    std::printf("%s %ld: %s %s\n", verb, id, answer.answeredTrue ? "True" : "False",
                answer.message.empty() ? "(no message)" : answer.message.c_str());
    if (!answer.cardReason.empty()) std::printf("    TaxCardX: %s\n", answer.cardReason.c_str());
}

std::string State(const ledger::InvoiceRow& row) {
    std::string state = row.typeCode.empty() ? "ready" : "issued " + row.typeCode + " " + row.number;
    if (!row.voider.empty()) state += ", voided by " + row.voider;
    return state;
}

int List(ledger::LedgerDatabase& database) {
    const std::vector<ledger::InvoiceRow> invoices = database.Invoices();
    std::printf("%6s  %-4s  %-10s  %12s  %10s  %-40s  %s\n", "SBVID", "Type", "Date", "Amount", "Tax",
                "State", "Customer");
    int status = kExitAllTrue;
    for (const ledger::InvoiceRow& row : invoices) {
        // Ledger texts are shown escaped: a control character in a customer's
        // name must not reach the terminal as a command.
        const std::string id = row.outOfRangeId.empty() ? std::to_string(row.id) : Escaped(row.outOfRangeId);
        const std::string state =
            row.outOfRangeId.empty() ? State(row) : "unusable: SBVID outside the 32-bit range";
        std::printf("%6s  %-4s  %-10s  %12s  %10s  %-40s  %s\n", id.c_str(), Escaped(row.type).c_str(),
                    Escaped(row.date).c_str(), row.amount.c_str(), row.tax.c_str(), Escaped(state).c_str(),
                    Escaped(row.customer).c_str());
        if (!row.outOfRangeId.empty()) status = kExitNotAllTrue;
    }
    return status;
}

// A value the card answered, as an operator reads it.
std::string Shown(const bridge::CardValue& value) {
    switch (value.kind) {
        case bridge::CardValue::Kind::Null:
            return "Null";
        case bridge::CardValue::Kind::Empty:
            return "Empty";
        case bridge::CardValue::Kind::Text:
            break;
    }
    return Escaped(value.text);
}

// The user's records of issues cannot be read or changed.
struct RecordsError {
    LSTATUS status;
};

[[noreturn]] void RecordsFailed(LSTATUS status) { throw RecordsError{status}; }

// The invoices that may be on the tax card while the ledger does not hold
// their number.
int Pending(const std::string& connection) {
    const bridge::IssueRecords records(connection);
    std::vector<bridge::IssueRecords::Entry> entries;
    if (const LSTATUS status = records.All(&entries); status != ERROR_SUCCESS) RecordsFailed(status);
    for (const bridge::IssueRecords::Entry& entry : entries) {
        const std::string id = Escaped(entry.id);
        if (!entry.record) {
            std::printf("pending %s: unreadable record %s\n", id.c_str(), Escaped(entry.text).c_str());
        } else if (!entry.record->answered) {
            std::printf(
                "pending %s: unknown (ledger code %s): the card was asked and its answer is lost; "
                "look on the card, then settle or forget\n",
                id.c_str(), Escaped(entry.record->ledgerCode).c_str());
        } else {
            std::printf("pending %s: issued %s %s (ledger code %s)\n", id.c_str(),
                        Shown(entry.record->number).c_str(), Shown(entry.record->typeCode).c_str(),
                        Escaped(entry.record->ledgerCode).c_str());
        }
    }
    return kExitAllTrue;
}

// The card holds the invoice: its number into the ledger, then the record goes.
int Settle(ledger::LedgerDatabase& database, const ledger::LedgerOptions& options) {
    const long id = options.ids.front();
    const bridge::IssueRecords records(options.connection);
    std::optional<bridge::IssueRecord> record;
    if (const LSTATUS status = records.Find(static_cast<std::int32_t>(id), &record); status != ERROR_SUCCESS)
        RecordsFailed(status);
    if (!record) {
        std::printf("settle %ld: no record\n", id);
        return kExitNotAllTrue;
    }
    if (!database.MarkIssued(id, options.settleNumber, options.settleTypeCode)) {
        std::printf(
            "settle %ld: the ledger has no such invoice or it is marked issued already; "
            "the record stays\n",
            id);
        return kExitNotAllTrue;
    }
    if (const LSTATUS status = records.Remove(static_cast<std::int32_t>(id)); status != ERROR_SUCCESS)
        RecordsFailed(status);
    std::printf("settle %ld: issued %s %s written into the ledger, record removed\n", id,
                options.settleTypeCode.c_str(), options.settleNumber.c_str());
    return kExitAllTrue;
}

int Forget(const std::string& connection, const std::vector<long>& ids) {
    const bridge::IssueRecords records(connection);
    bool allFound = true;
    for (long id : ids) {
        bool removed = false;
        if (const LSTATUS status = records.Remove(static_cast<std::int32_t>(id), &removed);
            status != ERROR_SUCCESS)
            RecordsFailed(status);
        std::printf("forget %ld: %s\n", id, removed ? "removed" : "no record");
        allFound = allFound && removed;
    }
    return allFound ? kExitAllTrue : kExitNotAllTrue;
}

void NoLedger(const std::string& where) {
    std::fprintf(stderr, "corvane-ledger: no ledger %s; make it with 'corvane-ledger init'\n", where.c_str());
}

int Run(const ledger::LedgerOptions& options) {
    // Only init makes a ledger: the other commands do not leave an empty
    // database file behind where none was.
    if (options.command == ledger::Command::kPending) return Pending(options.connection);
    if (options.command == ledger::Command::kForget) return Forget(options.connection, options.ids);
    const std::string file = ledger::SqliteFile(options.connection);
    if (options.command != ledger::Command::kInit && !file.empty() && !std::filesystem::exists(file)) {
        NoLedger("at " + file);
        return kExitUnreachable;
    }
    ledger::LedgerDatabase database(options.connection);
    if (options.command == ledger::Command::kInit) {
        const bool added = database.Init();
        std::printf(added ? "ledger ready: tables made, sample customers and invoices added\n"
                          : "ledger ready: it already holds invoices, nothing added\n");
        return kExitAllTrue;
    }
    if (!database.HasTables()) {
        NoLedger("in this database (its invoice tables are missing)");
        return kExitUnreachable;
    }
    if (options.command == ledger::Command::kList) return List(database);
    if (options.command == ledger::Command::kSettle) return Settle(database, options);

    ledger::InvoiceBridge bridge(options);
    bool allTrue = true;
    if (options.command == ledger::Command::kIssue) {
        // Without the seller's texts no invoice may be issued.
        const ledger::CallAnswer seller = bridge.SetDWInfor(options.bankAccount, options.addressPhone);
        if (!seller.answeredTrue) {
            std::fprintf(stderr, "corvane-ledger: SetDWInfor: False %s\n", seller.message.c_str());
            return kExitUsage;
        }
    }
    for (long id : options.ids) {
        ledger::CallAnswer answer;
        if (options.command == ledger::Command::kIssue) {
            answer = bridge.SaveBill(database.connection(), id);
            PrintAnswer("issue", id, answer);
        } else {
            // The ledger's own mark first; the bridge voids only invoices the
            // ledger has voided.
            database.MarkVoided(id, options.voider);
            answer = bridge.InvalidBill(database.connection(), id);
            PrintAnswer("void", id, answer);
        }
        allTrue = allTrue && answer.answeredTrue;
        // A lost ledger fails every later call alike: stop at the first.
        std::string why;
        if (!answer.answeredTrue && !database.Answers(&why)) {
            std::fprintf(stderr, "corvane-ledger: the ledger cannot be reached: %s\n", why.c_str());
            return kExitUnreachable;
        }
    }
    return allTrue ? kExitAllTrue : kExitNotAllTrue;
}

}  // namespace

int main(int argc, char** argv) {
    int status = kExitAllTrue;
    const auto options = ledger::ParseOptions(argc, argv, &status);
    if (!options) return status;

    Apartment apartment;
    if (FAILED(apartment.result())) {
        std::fprintf(stderr, "corvane-ledger: COM cannot start: %s\n",
                     HResultDescription(apartment.result()));
        return kExitUnreachable;
    }
    try {
        return Run(*options);
    } catch (const RecordsError& error) {
        std::fprintf(stderr, "corvane-ledger: the records of issues cannot be read or changed: %s\n",
                     bridge::IssueRecords::Reason(error.status).c_str());
        return kExitUnreachable;
    } catch (const _com_error& error) {
        std::fprintf(stderr, "corvane-ledger: %s\n", Describe(error).c_str());
        if (error.Error() == REGDB_E_CLASSNOTREG || error.Error() == CO_E_CLASSSTRING)
            std::fprintf(stderr,
                         "corvane-ledger: register ADODB, the bridge and TaxCardX with corvane-regsvr first "
                         "(registry: $CORVANE_REGISTRY)\n");
        return kExitUnreachable;
    }
}
