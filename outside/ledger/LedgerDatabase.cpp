/*
 * Wraps the ledger's ADO connection: it creates the schema, loads the sample inside a transaction,
 * lists invoices with their line amounts added up exactly, and marks invoices voided or issued
 * through guarded UPDATEs. ADO failures, failed decimal conversions and sum overflows all reach
 * callers as _com_error, except in Answers and HasTables, which turn them into a false answer.
 */
#include "LedgerDatabase.h"

#include <cstdio>
#include <filesystem>

#include "Decimal.h"
#include "EmbeddedSql.h"
#include "LedgerOptions.h"

namespace ledger {
namespace {

// Statements run for their effect: no recordset is made.
constexpr LONG kNoRecords = static_cast<LONG>(adCmdText) | static_cast<LONG>(adExecuteNoRecords);

// The column's text; empty for Null.
std::string Text(const FieldsPtr& fields, const char* name) {
    const _variant_t value = fields->GetItem(name)->GetValue();
    if (value.vt == VT_NULL || value.vt == VT_EMPTY) return {};
    return _bstr_t(value).utf8();
}

// The column's exact value as a decimal; zero for Null. The ledger's amounts
// are decimals: they are added as such, never through binary fractions.
taxcard::Decimal Money(const FieldsPtr& fields, const char* name) {
    const _variant_t value = fields->GetItem(name)->GetValue();
    if (value.vt == VT_NULL || value.vt == VT_EMPTY) return {};
    _variant_t exact;
    // The value goes to VT_DECIMAL and then to text, never to a double. A value with no decimal
    // form raises DISP_E_TYPEMISMATCH, and text that Decimal::Parse rejects raises
    // DISP_E_OVERFLOW.
    if (FAILED(VariantChangeType(&exact, const_cast<_variant_t*>(&value), 0, VT_DECIMAL)))
        _com_issue_error(DISP_E_TYPEMISMATCH);
    const std::string text = _bstr_t(exact).utf8();
    const auto parsed = taxcard::Decimal::Parse(text);
    if (!parsed) _com_issue_error(DISP_E_OVERFLOW);
    return *parsed;
}

taxcard::Decimal Sum(const taxcard::Decimal& total, const taxcard::Decimal& more) {
    const auto sum = Add(total, more);
    // Add answers nothing on overflow; this turns that into a _com_error, so it propagates like an
    // ADO failure.
    if (!sum) _com_issue_error(DISP_E_OVERFLOW);
    return *sum;
}

// Blanks (U+0020) around a text removed, as the bridge trims what it reads.
std::string Trimmed(const std::string& text) {
    // Only spaces are removed; tabs and other blanks stay.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Rolls back unless committed.
class LedgerTransaction {
public:
    explicit LedgerTransaction(_Connection* connection) : connection_(connection) {
        connection_->BeginTrans();
    }
    ~LedgerTransaction() {
        // The raw_ call returns an HRESULT instead of throwing, so the destructor does not throw
        // while an exception is already unwinding.
        if (!committed_) connection_->raw_RollbackTrans();
    }
    LedgerTransaction(const LedgerTransaction&) = delete;
    LedgerTransaction& operator=(const LedgerTransaction&) = delete;
    void Commit() {
        // committed_ is set only after CommitTrans returns, so if the commit throws, the
        // destructor still rolls back.
        connection_->CommitTrans();
        committed_ = true;
    }

private:
    _Connection* connection_;
    bool committed_ = false;
};

}  // namespace

// For example, O'Neil becomes 'O''Neil'.
std::string QuotedLiteral(const std::string& text) {
    std::string literal = "'";
    for (char c : text) {
        literal += c;
        if (c == '\'') literal += '\'';
    }
    return literal + "'";
}

LedgerDatabase::LedgerDatabase(const std::string& connection) : postgres_(IsPostgres(connection)) {
    const std::filesystem::path file = SqliteFile(connection);
    if (!file.empty() && file.has_parent_path()) {
        std::error_code ignored;  // a directory that cannot be made fails the open, with its reason
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    const HRESULT hr = connection_.CreateInstance(__uuidof(Connection));
    if (FAILED(hr)) _com_issue_error(hr);
    connection_->Open(_bstr_t(connection), _bstr_t(), _bstr_t(), -1);
}

long LedgerDatabase::CountInvoices() {
    _RecordsetPtr rows =
        connection_->Execute(_bstr_t("SELECT count(*) AS n FROM salebillvouch"), nullptr, adCmdText);
    return static_cast<LONG>(rows->GetFields()->GetItem("n")->GetValue());
}

bool LedgerDatabase::Answers(std::string* why) {
    try {
        connection_->Execute(_bstr_t("select 1"), nullptr, kNoRecords);
        return true;
    } catch (const _com_error& error) {
        const _bstr_t description = error.Description();
        *why = description.length() != 0 ? description.utf8() : std::string(error.ErrorMessage());
        return false;
    }
}

bool LedgerDatabase::HasTables() {
    try {
        // Any _com_error while counting, such as a missing salebillvouch table, is answered as no
        // tables.
        CountInvoices();
        return true;
    } catch (const _com_error&) {
        return false;
    }
}

bool LedgerDatabase::Init() {
    connection_->Execute(_bstr_t(postgres_ ? kPostgresSchema : kSqliteSchema), nullptr, kNoRecords);
    // A ledger that already holds invoices keeps them; the schema is still run, but no sample is
    // added.
    if (CountInvoices() != 0) return false;
    // Only the sample runs in the transaction, so a failing sample statement is rolled back by the
    // destructor.
    LedgerTransaction transaction(connection_);
    connection_->Execute(_bstr_t(kSampleLedger), nullptr, kNoRecords);
    transaction.Commit();
    return true;
}

std::vector<InvoiceRow> LedgerDatabase::Invoices() {
    // One row per line (or one for an invoice without lines); the lines'
    // amounts and tax are added here, exactly.
    _RecordsetPtr rows = connection_->Execute(
        _bstr_t(
            "SELECT v.SBVID, v.cvouchtype, c.cCusName, v.dDate, v.cSBVCode, v.cInfoTypeCode, v.cinvalider, "
            "l.imoney AS amount, l.itax AS tax "
            "FROM salebillvouch v "
            "LEFT JOIN Customer c ON c.cCusCode = v.cCusCode "
            "LEFT JOIN SaleBillVouchZW l ON l.SBVID = v.SBVID "
            "ORDER BY v.SBVID"),
        nullptr, adCmdText);
    std::vector<InvoiceRow> invoices;
    // These totals run parallel to invoices, one (amount, tax) pair per row, and are written out
    // as text only after the last row.
    std::vector<std::pair<taxcard::Decimal, taxcard::Decimal>> totals;
    std::string lastId;
    const FieldsPtr fields = rows->GetFields();
    while (!rows->GetEndOfFile()) {
        const std::string idText = Text(fields, "SBVID");
        // The query orders by SBVID, so an invoice's lines are adjacent. A new row starts whenever
        // the id text changes; for example, ids 7, 7, 9 give two rows, and 7 sums two lines.
        // Comparing text also groups ids that do not fit in 32 bits.
        if (invoices.empty() || idText != lastId) {
            lastId = idText;
            InvoiceRow& row = invoices.emplace_back();
            totals.emplace_back();
            // An id that does not fit the bridge's 32-bit SBVID spoils its own
            // row, not the listing.
            try {
                // Converting the variant to LONG throws when the value does not fit; id then stays
                // 0 and the text is kept.
                row.id = static_cast<LONG>(fields->GetItem("SBVID")->GetValue());
            } catch (const _com_error&) {
                row.outOfRangeId = idText;
            }
            row.type = Text(fields, "cvouchtype");
            row.customer = Trimmed(Text(fields, "cCusName"));
            // Keeps the YYYY-MM-DD part of a date-time text. A shorter text is kept whole, and
            // Null gives an empty text.
            row.date = Text(fields, "dDate").substr(0, 10);
            row.number = Text(fields, "cSBVCode");
            row.typeCode = Text(fields, "cInfoTypeCode");
            row.voider = Text(fields, "cinvalider");
        }
        // An invoice without lines gets Null from the LEFT JOIN, which Money counts as zero, so
        // its totals are 0.
        totals.back().first = Sum(totals.back().first, Money(fields, "amount"));
        totals.back().second = Sum(totals.back().second, Money(fields, "tax"));
        rows->MoveNext();
    }
    for (std::size_t i = 0; i < invoices.size(); ++i) {
        invoices[i].amount = totals[i].first.ToText(2);
        invoices[i].tax = totals[i].second.ToText(2);
    }
    return invoices;
}

bool LedgerDatabase::MarkVoided(long id, const std::string& voider) {
    _variant_t changed;
    // The isnull condition leaves an invoice that is already voided unchanged. changed receives
    // the affected-row count, so a second call answers false.
    connection_->Execute(_bstr_t("UPDATE salebillvouch SET cinvalider = " + QuotedLiteral(voider) +
                                 " WHERE SBVID = " + std::to_string(id) + " AND isnull(cinvalider, '') = ''"),
                         &changed, kNoRecords);
    return changed.vt == VT_I4 && changed.lVal > 0;
}

bool LedgerDatabase::MarkIssued(long id, const std::string& number, const std::string& typeCode) {
    _variant_t changed;
    // The same guard on cInfoTypeCode keeps an issued invoice's number from being overwritten. A
    // missing id also answers false.
    connection_->Execute(_bstr_t("UPDATE salebillvouch SET cSBVCode = " + QuotedLiteral(number) +
                                 ", cInfoTypeCode = " + QuotedLiteral(typeCode) + " WHERE SBVID = " +
                                 std::to_string(id) + " AND isnull(cInfoTypeCode, '') = ''"),
                         &changed, kNoRecords);
    return changed.vt == VT_I4 && changed.lVal > 0;
}

}  // namespace ledger
