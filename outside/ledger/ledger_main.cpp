// corvane-ledger: the sales-ledger application. It keeps sales invoices in an
// ADO database (SQLite by default, PostgreSQL by connection string) and issues
// and voids them on the tax card through the invoice bridge, which it creates
// by ProgID through the registry. See --help.
#include <objbase.h>
#include <corvane/hresult.h>

#include <algorithm>
#include <array>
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
    if (!row.outOfRangeId.empty()) return "unusable: SBVID outside the 32-bit range";
    std::string state = row.typeCode.empty() ? "ready" : "issued " + row.typeCode + " " + row.number;
    if (!row.voider.empty()) state += ", voided by " + row.voider;
    return state;
}

// The id as stored: the number, or the text of one outside the 32-bit range.
std::string IdText(const ledger::InvoiceRow& row) {
    return row.outOfRangeId.empty() ? std::to_string(row.id) : row.outOfRangeId;
}

// Aligned columns for a person, each as wide as its widest text, counted in
// terminal columns (a wide character takes two). Ledger texts are shown
// escaped: a control character in a customer's name must not reach the
// terminal as a command.
void PrintTable(const std::vector<ledger::InvoiceRow>& invoices) {
    constexpr std::size_t kColumns = 7;
    constexpr bool kAlignRight[kColumns] = {true, false, false, true, true, false, false};
    std::vector<std::array<std::string, kColumns>> lines;
    lines.push_back({"SBVID", "Type", "Date", "Amount", "Tax", "State", "Customer"});
    for (const ledger::InvoiceRow& row : invoices)
        lines.push_back({Escaped(IdText(row)), Escaped(row.type), Escaped(row.date), row.amount, row.tax,
                         Escaped(State(row)), Escaped(row.customer)});
    std::array<std::size_t, kColumns> widths{};
    for (const auto& line : lines)
        for (std::size_t c = 0; c < kColumns; ++c)
            widths[c] = std::max(widths[c], corvane::cli::DisplayWidth(line[c]));
    for (const auto& line : lines) {
        std::string text;
        for (std::size_t c = 0; c < kColumns; ++c) {
            if (c > 0) text += "  ";
            // The last column is not padded: no blanks at the end of a line.
            text += c + 1 == kColumns ? line[c] : corvane::cli::Padded(line[c], widths[c], kAlignRight[c]);
        }
        std::printf("%s\n", text.c_str());
    }
}

// One line of tab-separated fields per invoice under a line of names; a tab,
// line end or backslash inside a field written \t, \n, \r or \\.
void PrintTsv(const std::vector<ledger::InvoiceRow>& invoices) {
    std::printf("sbvid\ttype\tdate\tamount\ttax\tnumber\ttype_code\tvoider\tcustomer\tstate\n");
    for (const ledger::InvoiceRow& row : invoices) {
        const std::string fields[] = {IdText(row), row.type,     row.date,   row.amount,   row.tax,
                                      row.number,  row.typeCode, row.voider, row.customer, State(row)};
        std::string line;
        for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + Escaped(field);
        std::printf("%s\n", line.c_str());
    }
}

// One JSON array of objects; the amounts as decimal texts, kept exact.
void PrintJson(const std::vector<ledger::InvoiceRow>& invoices) {
    using corvane::cli::JsonString;
    std::printf("[");
    const char* separator = "\n";
    for (const ledger::InvoiceRow& row : invoices) {
        const std::string id =
            row.outOfRangeId.empty() ? std::to_string(row.id) : JsonString(row.outOfRangeId);
        const std::string object =
            "{\"sbvid\": " + id + ", \"type\": " + JsonString(row.type) +
            ", \"date\": " + JsonString(row.date) + ", \"amount\": " + JsonString(row.amount) +
            ", \"tax\": " + JsonString(row.tax) + ", \"number\": " + JsonString(row.number) +
            ", \"type_code\": " + JsonString(row.typeCode) + ", \"voider\": " + JsonString(row.voider) +
            ", \"customer\": " + JsonString(row.customer) + ", \"state\": " + JsonString(State(row)) + "}";
        std::printf("%s  %s", separator, object.c_str());
        separator = ",\n";
    }
    std::printf(invoices.empty() ? "]\n" : "\n]\n");
}

int List(ledger::LedgerDatabase& database, ledger::ListFormat format) {
    const std::vector<ledger::InvoiceRow> invoices = database.Invoices();
    if (format == ledger::ListFormat::kTsv)
        PrintTsv(invoices);
    else if (format == ledger::ListFormat::kJson)
        PrintJson(invoices);
    else
        PrintTable(invoices);
    for (const ledger::InvoiceRow& row : invoices)
        if (!row.outOfRangeId.empty()) return kExitNotAllTrue;
    return kExitAllTrue;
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
    const std::string file = ledger::SqliteFile(options.connection);
    if (options.command != ledger::Command::kInit && !file.empty() && !std::filesystem::exists(file)) {
        NoLedger("at " + file);
        return kExitUnreachable;
    }
    ledger::LedgerDatabase database(options.connection);
    if (options.command == ledger::Command::kPending) return Pending(options.connection);
    if (options.command == ledger::Command::kForget) return Forget(options.connection, options.ids);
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
    if (options.command == ledger::Command::kList) return List(database, options.format);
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
    if (!options) return corvane::cli::Finish(ledger::Program(), status);

    Apartment apartment;
    if (FAILED(apartment.result())) {
        std::fprintf(stderr, "corvane-ledger: COM cannot start: %s\n",
                     HResultDescription(apartment.result()));
        return kExitUnreachable;
    }
    try {
        status = Run(*options);
    } catch (const RecordsError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "corvane-ledger: the records of issues cannot be read or changed: %s\n",
                     bridge::IssueRecords::Reason(error.status).c_str());
        status = kExitUnreachable;
    } catch (const _com_error& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "corvane-ledger: %s\n", Describe(error).c_str());
        if (error.Error() == REGDB_E_CLASSNOTREG || error.Error() == CO_E_CLASSSTRING)
            std::fprintf(stderr,
                         "corvane-ledger: register ADODB, the bridge and TaxCardX with corvane-regsvr first "
                         "(registry: $CORVANE_REGISTRY)\n");
        status = kExitUnreachable;
    }
    return corvane::cli::Finish(ledger::Program(), status);
}
