// The ledger's database through ADO: its tables and sample data, the list of
// invoices, and the ledger's own mark on a voided invoice.
#pragma once

#include <adodb.h>

#include <string>
#include <vector>

namespace ledger {

struct InvoiceRow {
    long id = 0;
    std::string type;      // cvouchtype
    std::string customer;  // Customer.cCusName
    std::string date;      // YYYY-MM-DD
    std::string amount;    // the lines' amount without tax, exactly, at least two decimals
    std::string tax;       // the lines' tax, likewise
    std::string number;    // cSBVCode: the ledger's number, the tax card's once issued
    std::string typeCode;  // cInfoTypeCode: empty until issued
    std::string voider;    // cinvalider: empty while valid

    // The stored SBVID when it is no 32-bit id (id is then 0).
    std::string outOfRangeId;
};

class LedgerDatabase {
public:
    // Opens the ledger; throws _com_error. A SQLite file's directory is made.
    explicit LedgerDatabase(const std::string& connection);

    // Creates the tables (the script of the connection's provider) and, when
    // the ledger holds no invoice, adds the sample ledger in one transaction.
    // Answers whether the sample was added.
    bool Init();
    // Whether the invoice tables are there (init has been run).
    bool HasTables();
    std::vector<InvoiceRow> Invoices();
    // Marks the invoice voided by voider unless it already is; answers
    // whether a row was changed.
    bool MarkVoided(long id, const std::string& voider);
    // Writes the tax card's number and type code into an invoice that is not
    // marked issued yet, as the bridge's write-back does; answers whether a
    // row was changed.
    bool MarkIssued(long id, const std::string& number, const std::string& typeCode);

    // Whether the database still answers; when not, why into *why.
    bool Answers(std::string* why);

    _Connection* connection() const { return connection_; }

private:
    long CountInvoices();

    bool postgres_;
    _ConnectionPtr connection_;
};

// A text literal for a statement: between single quotes, each quote doubled.
std::string QuotedLiteral(const std::string& text);

}  // namespace ledger
