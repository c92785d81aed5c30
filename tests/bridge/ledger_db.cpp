/*
 * Builds the ledger rows a bridge test needs and writes them into a scratch database through ADO.
 * Each standard row is a list of column name and value pairs, which Changed overlays with a test's
 * changes. Insert turns such a list into one insert statement, quoting values with Literal.
 * CreateSchema, Run, Insert and Marks share one connection that Own opens on first use and Close
 * drops, while Connect opens a separate connection on every call. The tables must exist before
 * rows go in, and the standard invoice joins the standard customer through cCusCode C001.
 */
#include "ledger_db.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Every column whose name matches a change takes the new value, and unmatched changes are appended
// in order. For example, {a:1} with changes {a:Null, b:2} gives {a:Null, b:2}.
Columns Changed(Columns row, const Columns& changes) {
    for (const auto& [name, value] : changes) {
        bool found = false;
        for (auto& column : row) {
            // There is no break here, so a name that appears twice in the row is updated in both
            // places.
            if (column.first == name) column.second = value, found = true;
        }
        if (!found) row.emplace_back(name, value);
    }
    return row;
}

// Null becomes the bare keyword, and text is single-quoted with each quote doubled, so O'Brien
// becomes 'O''Brien'. Surrounding spaces are kept as they are.
std::string Literal(const std::optional<std::string>& value) {
    if (!value) return "NULL";
    std::string literal = "'";
    for (char c : *value) literal += c == '\'' ? std::string("''") : std::string(1, c);
    return literal + "'";
}

}  // namespace

// Google Test calls this to print failing InvoiceMarks, and it shows an absent value as Null.
void PrintTo(const InvoiceMarks& marks, std::ostream* out) {
    *out << "{cSBVCode " << marks.cSBVCode.value_or("Null") << ", cInfoTypeCode "
         << marks.cInfoTypeCode.value_or("Null") << "}";
}

Columns StandardCustomer(const Columns& changes) {
    return Changed(
        {
            {"cCusCode", "C001"},
            {"cCusName", "  华东电子有限公司  "},
            {"cCusRegCode", " 310101123456789 "},
            {"cCusAddress", "上海市浦东新区张江路88号 "},
            {"cCusPhone", " 021-58001234"},
            {"cCusBank", " 中国银行上海分行"},
            {"cCusAccount", "4377-0001 "},
        },
        changes);
}

// cinvalider and cInfoTypeCode are Null and cvouchtype is 26. These are the conditions both
// editions' issue-header queries require, so the invoice starts out ready to issue.
Columns StandardInvoice(const Columns& changes) {
    return Changed(
        {
            {"cSBVCode", "XS0001"},
            {"cvouchtype", "26"},
            {"dDate", "2024-03-05"},
            {"cCusCode", "C001"},
            {"cCusBank", " 工商银行上海分行 "},
            {"cCusAccount", "1001234509876543210 "},
            {"cMemo", " 合同2024-17 "},
            {"cMaker", " 李会计 "},
            {"cVerifier", "王"},
            {"cinvalider", std::nullopt},
            {"cInfoTypeCode", std::nullopt},
        },
        changes);
}

// The amounts agree with one another: 10 × 25.5 = 255, the tax-inclusive price is 25.5 × 1.13 =
// 28.815, isum is 10 × 28.815 = 288.15, and itax is 288.15 − 255 = 33.15.
Columns FirstLine(const Columns& changes) {
    return Changed(
        {
            {"cInvName", " 不锈钢螺栓 "},
            {"cinvstd", " M8×40"},
            {"cinvM_unit", "箱 "},
            {"iquantity", "10"},
            {"iunitprice", "25.5"},
            {"imoney", "255"},
            {"itaxunitprice", "28.815"},
            {"isum", "288.15"},
            {"itax", "33.15"},
            {"iTaxRate", "13"},
        },
        changes);
}

// Here 3 × 2 = 6, 2 × 1.17 = 2.34, 3 × 2.34 = 7.02, and 7.02 − 6 = 1.02. The spec column is Null.
Columns SecondLine(const Columns& changes) {
    return Changed(
        {
            {"cInvName", "垫圈"},
            {"cinvstd", std::nullopt},
            {"cinvM_unit", "包"},
            {"iquantity", "3"},
            {"iunitprice", "2"},
            {"imoney", "6"},
            {"itaxunitprice", "2.34"},
            {"isum", "7.02"},
            {"itax", "1.02"},
            {"iTaxRate", "17"},
        },
        changes);
}

LedgerDb::LedgerDb(Provider provider) : database_(provider) {}

// Each call opens a new connection that the caller holds; it is independent of own_.
_ConnectionPtr LedgerDb::Connect() const {
    _ConnectionPtr connection;
    EXPECT_EQ(connection.CreateInstance(__uuidof(Connection)), S_OK);
    connection->Open(_bstr_t(database_.ConnectionString()), "", "", adConnectUnspecified);
    return connection;
}

// Opens the shared connection lazily. After Close, the next call opens a new one.
_ConnectionPtr& LedgerDb::Own() {
    if (!own_) own_ = Connect();
    return own_;
}

void LedgerDb::CreateSchema() {
    Own()->Execute(_bstr_t(database_.SchemaScript()), nullptr, adCmdText | adExecuteNoRecords);
}

void LedgerDb::Run(const std::string& sql) { Own()->Execute(_bstr_t(sql), nullptr, adExecuteNoRecords); }

// Columns keep the row's order, so {cCusCode:C001, x:Null} gives insert into T (cCusCode, x)
// values ('C001', NULL).
void LedgerDb::Insert(const std::string& table, const Columns& row) {
    std::string names, values;
    for (const auto& [name, value] : row) {
        names += (names.empty() ? "" : ", ") + name;
        values += (values.empty() ? "" : ", ") + Literal(value);
    }
    Run("insert into " + table + " (" + names + ") values (" + values + ")");
}

void LedgerDb::AddCustomer(const Columns& changes) { Insert("Customer", StandardCustomer(changes)); }

// SBVID is put first among the changes, so it is appended after the standard columns. An SBVID
// inside invoiceChanges replaces it, because Changed updates a column it has already appended. The
// two lines always get the id from the sbvid argument.
void LedgerDb::AddStandardInvoice(long sbvid, const Columns& invoiceChanges) {
    const std::string id = std::to_string(sbvid);
    Columns invoice{{"SBVID", id}};
    invoice.insert(invoice.end(), invoiceChanges.begin(), invoiceChanges.end());
    Insert("salebillvouch", StandardInvoice(invoice));
    Insert("SaleBillVouchZW", FirstLine({{"SBVID", id}}));
    Insert("SaleBillVouchZW", SecondLine({{"SBVID", id}}));
}

// Setting both codes and a non-empty cinvalider makes the row match the void query and no longer
// match the issue-header query.
void LedgerDb::MarkIssuedAndVoided(long sbvid, const std::string& number, const std::string& typeCode) {
    Run("update salebillvouch set cSBVCode = " + Literal(number) + ", cInfoTypeCode = " + Literal(typeCode) +
        ", cinvalider = '张主管' where SBVID = " + std::to_string(sbvid));
}

// Reads the two codes through the shared connection with a forward-only, read-only recordset.
InvoiceMarks LedgerDb::Marks(long sbvid) {
    _RecordsetPtr row;
    row.CreateInstance(__uuidof(Recordset));
    row->Open(_variant_t(
                  ("select cSBVCode, cInfoTypeCode from salebillvouch where SBVID = " + std::to_string(sbvid))
                      .c_str()),
              _variant_t(static_cast<IDispatch*>(Own())), adOpenForwardOnly, adLockReadOnly, -1);
    InvoiceMarks marks;
    // A missing invoice yields two empty values, which compares equal to a row whose two columns
    // are both Null.
    if (row->GetEndOfFile()) return marks;
    auto text = [&](const char* column) -> std::optional<std::string> {
        const _variant_t value = row->GetFields()->GetItem(column)->GetValue();
        if (value.vt == VT_NULL) return std::nullopt;
        return _bstr_t(value).utf8();
    };
    marks.cSBVCode = text("cSBVCode");
    marks.cInfoTypeCode = text("cInfoTypeCode");
    row->Close();
    return marks;
}

}  // namespace corvane::test
