// A ledger database for one bridge test, on either provider: the schema, a
// standard customer and invoice that a test changes column by column, and the
// invoice row read back through a connection of its own.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <adodb.h>

#include "scratch_database.h"

namespace corvane::test {

// Column values of one row: text as the database takes it, nullopt for Null.
using Columns = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The standard rows, with the given columns replaced (or added).
Columns StandardCustomer(const Columns& changes = {});
Columns StandardInvoice(const Columns& changes = {});
Columns FirstLine(const Columns& changes = {});
Columns SecondLine(const Columns& changes = {});

// The tax card's number and type code in an invoice row.
struct InvoiceMarks {
    std::optional<std::string> cSBVCode;
    std::optional<std::string> cInfoTypeCode;
    bool operator==(const InvoiceMarks&) const = default;
};
void PrintTo(const InvoiceMarks& marks, std::ostream* out);

class LedgerDb {
public:
    explicit LedgerDb(Provider provider);

    // Empty when the database could not be made; Why() says why.
    const ScratchDatabase& Database() const { return database_; }

    // Creates the tables (on a connection of the database's own).
    void CreateSchema();
    // A new open connection, as the ledger application holds one.
    _ConnectionPtr Connect() const;

    void Insert(const std::string& table, const Columns& row);
    void Run(const std::string& sql);
    // The standard customer (code C001 unless changed).
    void AddCustomer(const Columns& changes = {});
    // An invoice of customer C001 (unless changed) with the two standard lines.
    void AddStandardInvoice(long sbvid, const Columns& invoiceChanges = {});
    // Marks an invoice as issued and voided in the ledger, ready to void on the tax card.
    void MarkIssuedAndVoided(long sbvid, const std::string& number = "00012345",
                             const std::string& typeCode = "1100041140");

    InvoiceMarks Marks(long sbvid);
    // Releases the database's own connection (before COM ends).
    void Close() { own_ = nullptr; }

private:
    _ConnectionPtr& Own();

    ScratchDatabase database_;
    _ConnectionPtr own_;
};

}  // namespace corvane::test
