// What corvane-ledger is asked to do: its command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace ledger {

enum class Command { kInit, kList, kIssue, kVoid, kPending, kSettle, kForget };

// How list shows the invoices: aligned columns for a person, tab-separated
// fields or JSON for a script.
enum class ListFormat { kTable, kTsv, kJson };

struct LedgerOptions {
    Command command = Command::kList;
    std::vector<long> ids;        // SBVIDs for issue and void
    std::string connection;       // the ledger's ADO connection string
    std::string taxCardDatabase;  // empty: the card's own default
    std::string bankAccount;      // the seller's bank and account
    std::string addressPhone;     // the seller's address and telephone
    bool taxInclusive = false;    // bSalePrice
    std::string voider;           // the name a void writes into cinvalider
    std::string settleNumber;     // settle: the card's invoice number, eight digits
    std::string settleTypeCode;   // settle: the card's invoice type code
    ListFormat format = ListFormat::kTable;
};

// The connection string for --ledger: an ADO connection string as it is (it
// begins "Provider="), anything else the path of a SQLite file.
std::string LedgerConnectionString(const std::string& ledger);
// Whether a connection string opens PostgreSQL.
bool IsPostgres(const std::string& connection);
// The SQLite file a connection string names, or empty.
std::string SqliteFile(const std::string& connection);

// What corvane-ledger says about itself (--help).
const corvane::cli::Program& Program();

// Parses argv. Answers nullopt with *status the exit status when the program
// is done: after --help or --version (0), or a usage error printed (2).
std::optional<LedgerOptions> ParseOptions(int argc, char** argv, int* status);

}  // namespace ledger
