#include "LedgerDatabase.h"

#include <cstdio>
#include <filesystem>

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

std::string Money(const FieldsPtr& fields, const char* name) {
    const _variant_t value = fields->GetItem(name)->GetValue();
    if (value.vt == VT_NULL || value.vt == VT_EMPTY) return "0.00";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

// Blanks (U+0020) around a text removed, as the bridge trims what it reads.
std::string Trimmed(const std::string& text) {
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
        if (!committed_) connection_->raw_RollbackTrans();
    }
    LedgerTransaction(const LedgerTransaction&) = delete;
    LedgerTransaction& operator=(const LedgerTransaction&) = delete;
    void Commit() {
        connection_->CommitTrans();
        committed_ = true;
    }

private:
    _Connection* connection_;
    bool committed_ = false;
};

}  // namespace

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
        CountInvoices();
        return true;
    } catch (const _com_error&) {
        return false;
    }
}

bool LedgerDatabase::Init() {
    connection_->Execute(_bstr_t(postgres_ ? kPostgresSchema : kSqliteSchema), nullptr, kNoRecords);
    if (CountInvoices() != 0) return false;
    LedgerTransaction transaction(connection_);
    connection_->Execute(_bstr_t(kSampleLedger), nullptr, kNoRecords);
    transaction.Commit();
    return true;
}

std::vector<InvoiceRow> LedgerDatabase::Invoices() {
    _RecordsetPtr rows = connection_->Execute(
        _bstr_t(
            "SELECT v.SBVID, v.cvouchtype, c.cCusName, v.dDate, v.cSBVCode, v.cInfoTypeCode, v.cinvalider, "
            "sum(l.imoney) AS amount, sum(l.itax) AS tax "
            "FROM salebillvouch v "
            "LEFT JOIN Customer c ON c.cCusCode = v.cCusCode "
            "LEFT JOIN SaleBillVouchZW l ON l.SBVID = v.SBVID "
            "GROUP BY v.SBVID, v.cvouchtype, c.cCusName, v.dDate, v.cSBVCode, v.cInfoTypeCode, v.cinvalider "
            "ORDER BY v.SBVID"),
        nullptr, adCmdText);
    std::vector<InvoiceRow> invoices;
    const FieldsPtr fields = rows->GetFields();
    while (!rows->GetEndOfFile()) {
        InvoiceRow& row = invoices.emplace_back();
        // An id that does not fit the bridge's 32-bit SBVID spoils its own row,
        // not the listing.
        try {
            row.id = static_cast<LONG>(fields->GetItem("SBVID")->GetValue());
        } catch (const _com_error&) {
            row.outOfRangeId = Text(fields, "SBVID");
        }
        row.type = Text(fields, "cvouchtype");
        row.customer = Trimmed(Text(fields, "cCusName"));
        row.date = Text(fields, "dDate").substr(0, 10);
        row.amount = Money(fields, "amount");
        row.tax = Money(fields, "tax");
        row.number = Text(fields, "cSBVCode");
        row.typeCode = Text(fields, "cInfoTypeCode");
        row.voider = Text(fields, "cinvalider");
        rows->MoveNext();
    }
    return invoices;
}

bool LedgerDatabase::MarkVoided(long id, const std::string& voider) {
    _variant_t changed;
    connection_->Execute(_bstr_t("UPDATE salebillvouch SET cinvalider = " + QuotedLiteral(voider) +
                                 " WHERE SBVID = " + std::to_string(id) + " AND isnull(cinvalider, '') = ''"),
                         &changed, kNoRecords);
    return changed.vt == VT_I4 && changed.lVal > 0;
}

bool LedgerDatabase::MarkIssued(long id, const std::string& number, const std::string& typeCode) {
    _variant_t changed;
    connection_->Execute(_bstr_t("UPDATE salebillvouch SET cSBVCode = " + QuotedLiteral(number) +
                                 ", cInfoTypeCode = " + QuotedLiteral(typeCode) + " WHERE SBVID = " +
                                 std::to_string(id) + " AND isnull(cInfoTypeCode, '') = ''"),
                         &changed, kNoRecords);
    return changed.vt == VT_I4 && changed.lVal > 0;
}

}  // namespace ledger
