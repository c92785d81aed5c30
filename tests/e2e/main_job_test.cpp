// The main job through the build's programs, on each ledger database: the
// servers registered in a private registry, the sample ledger made, five
// invoices issued (the tax card refuses one), one voided, the card's list
// exported, and declaration files written by all three exports. The
// declarations are checked against what the ledger says it issued and voided,
// and a second run shows that nothing is issued or voided twice.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <adodb.h>
#include <gtest/gtest.h>

#include "job_stage.h"
#include "scratch_database.h"
#include "test_env.h"

namespace corvane::test {
namespace {

const char* const kIssued = "金税:开票成功";
const char* const kNotToIssue =
    "找不到需要保存的发票（可能已经被作废或者已经保存到金税或者不是专用发票），无法保存到金税";

// An invoice of the ledger that carries the tax card's number.
struct IssuedInvoice {
    long id = 0;
    std::string typeCode;       // cInfoTypeCode
    std::string number;         // cSBVCode
    bool voided = false;        // cinvalider set
    std::string amount;         // the lines' amount without tax, two decimals
    std::string tax;            // the lines' tax, two decimals
    std::string rate;           // the lines' rate as a fraction, two decimals
    std::string clientTaxCode;  // the customer's, or 15 zeros for a customer without one
    bool operator==(const IssuedInvoice&) const = default;
};

void PrintTo(const IssuedInvoice& invoice, std::ostream* out) {
    *out << invoice.id << " " << invoice.typeCode << " " << invoice.number
         << (invoice.voided ? " voided" : "");
}

std::string TwoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string Text(const _variant_t& value) {
    return value.vt == VT_NULL ? std::string() : _bstr_t(value).utf8();
}

std::string Trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Read behind the programs' backs, through a connection of the test's own.
std::vector<IssuedInvoice> ReadIssuedInvoices(const std::string& connectionString) {
    _ConnectionPtr cn;
    EXPECT_EQ(cn.CreateInstance(__uuidof(Connection)), S_OK);
    cn->Open(_bstr_t(connectionString), "", "", adConnectUnspecified);
    _RecordsetPtr rows =
        cn->Execute(_bstr_t("SELECT v.SBVID, v.cSBVCode, v.cInfoTypeCode, v.cinvalider, c.cCusRegCode, "
                            "sum(l.imoney) AS amount, sum(l.itax) AS tax, max(l.iTaxRate) AS rate "
                            "FROM salebillvouch v INNER JOIN Customer c ON c.cCusCode = v.cCusCode "
                            "INNER JOIN SaleBillVouchZW l ON l.SBVID = v.SBVID "
                            "WHERE isnull(v.cInfoTypeCode, '') <> '' "
                            "GROUP BY v.SBVID, v.cSBVCode, v.cInfoTypeCode, v.cinvalider, c.cCusRegCode "
                            "ORDER BY v.SBVID"),
                    nullptr, adCmdText);
    std::vector<IssuedInvoice> invoices;
    const FieldsPtr fields = rows->GetFields();
    while (!rows->GetEndOfFile()) {
        IssuedInvoice& invoice = invoices.emplace_back();
        invoice.id = static_cast<LONG>(fields->GetItem("SBVID")->GetValue());
        invoice.number = Text(fields->GetItem("cSBVCode")->GetValue());
        invoice.typeCode = Text(fields->GetItem("cInfoTypeCode")->GetValue());
        invoice.voided = !Text(fields->GetItem("cinvalider")->GetValue()).empty();
        invoice.amount = TwoDecimals(static_cast<double>(fields->GetItem("amount")->GetValue()));
        invoice.tax = TwoDecimals(static_cast<double>(fields->GetItem("tax")->GetValue()));
        invoice.rate = TwoDecimals(static_cast<double>(fields->GetItem("rate")->GetValue()) / 100);
        invoice.clientTaxCode = Trimmed(Text(fields->GetItem("cCusRegCode")->GetValue()));
        if (invoice.clientTaxCode.empty()) invoice.clientTaxCode = std::string(15, '0');
        rows->MoveNext();
    }
    rows->Close();
    cn->Close();
    return invoices;
}

// The sales record each issued invoice should have in a declaration, the
// records sorted.
std::vector<std::string> ExpectedSalesRecords(const std::vector<IssuedInvoice>& invoices) {
    std::string date = kCardDate;
    date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    std::vector<std::string> records;
    for (const IssuedInvoice& invoice : invoices) {
        records.push_back(invoice.typeCode + "\t" + invoice.number + "\t" + date + "\t" + invoice.amount +
                          "\t" + invoice.rate + "\t" + invoice.tax + "\t" + invoice.clientTaxCode + "\t" +
                          (invoice.voided ? "1" : "0") + "\t\t");
    }
    std::sort(records.begin(), records.end());
    return records;
}

// A sales declaration: its header, its period line and its records sorted;
// every line ends in CR LF.
struct SalesDeclaration {
    std::string header, period;
    std::vector<std::string> records;
};

bool EveryLineEndsInCrLf(const std::string& bytes) {
    for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
        if (at == 0 || bytes[at - 1] != '\r') return false;
    return !bytes.empty() && bytes.back() == '\n';
}

SalesDeclaration ReadSalesDeclaration(const std::string& file) {
    const std::string bytes = ScratchDir::Read(file);
    EXPECT_TRUE(EveryLineEndsInCrLf(bytes)) << file;
    std::vector<std::string> lines = Lines(bytes);
    SalesDeclaration declaration;
    if (lines.size() >= 2) declaration.header = lines[0], declaration.period = lines[1];
    if (lines.size() > 2) declaration.records.assign(lines.begin() + 2, lines.end());
    std::sort(declaration.records.begin(), declaration.records.end());
    return declaration;
}

class MainJobTest : public testing::TestWithParam<Provider> {
protected:
    MainJobTest() : database_(GetParam()), stage_("e2e-" + ProviderName(GetParam())) {}

    void SetUp() override {
        CORVANE_REQUIRE_DATABASE(database_);
        // The test reads the ledger through the same registry as the programs.
        stage_.UseRegistries();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        comReady_ = true;
    }
    void TearDown() override {
        if (comReady_) CoUninitialize();
    }

    ProgramRun Ledger(const std::vector<std::string>& args) const {
        return stage_.Ledger(database_.ConnectionString(), args);
    }
    std::string Declaration(const std::string& name) const { return stage_.DeclarationDir() + "/" + name; }

    ScratchDatabase database_;
    JobStage stage_;

private:
    bool comReady_ = false;
};

TEST_P(MainJobTest, DeclarationsShowWhatTheLedgerIssuedAndVoided) {
    for (const ProgramRun& failed : stage_.RegisterServers()) ADD_FAILURE() << failed.Both();
    ProgramRun run = Ledger({"init"});
    ASSERT_EQ(run.status, 0) << run.Both();
    EXPECT_EQ(run.out, "ledger ready: tables made, sample customers and invoices added\n");

    // Invoice 1004's amount disagrees with its quantity and price: the card
    // refuses it, and the ledger says why in the card's own words.
    run = Ledger({"issue", "1001", "1002", "1003", "1004", "1005"});
    EXPECT_EQ(run.status, 1) << run.Both();
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 6u) << run.Both();
    EXPECT_EQ(lines[0], std::string("issue 1001: True ") + kIssued);
    EXPECT_EQ(lines[1], std::string("issue 1002: True ") + kIssued);
    EXPECT_EQ(lines[2], std::string("issue 1003: True ") + kIssued);
    EXPECT_EQ(lines[3], "issue 1004: False 金税:开票金额不正确");
    EXPECT_EQ(lines[4].rfind("    TaxCardX: ", 0), 0u) << lines[4];
    EXPECT_EQ(lines[5], std::string("issue 1005: True ") + kIssued);

    run = Ledger({"void", "1002"});
    EXPECT_EQ(run.status, 0) << run.Both();
    EXPECT_EQ(run.out, "void 1002: True 金税:作废成功!\n");

    const std::vector<IssuedInvoice> issued = ReadIssuedInvoices(database_.ConnectionString());
    ASSERT_EQ(issued.size(), 4u);
    EXPECT_EQ(issued[0].id, 1001);
    EXPECT_EQ(issued[1].id, 1002);
    EXPECT_EQ(issued[2].id, 1003);
    EXPECT_EQ(issued[3].id, 1005);
    for (const IssuedInvoice& invoice : issued) {
        EXPECT_EQ(invoice.voided, invoice.id == 1002) << testing::PrintToString(invoice);
        EXPECT_EQ(invoice.number.size(), 8u) << testing::PrintToString(invoice);
        // Special invoices (type 26) and the ordinary one (1003) on their own rolls.
        EXPECT_EQ(invoice.typeCode, invoice.id == 1003 ? "1100241120" : "1100241140");
    }
    const std::vector<std::string> expected = ExpectedSalesRecords(issued);

    // The card's list and the sales declaration made from it.
    const std::string list = stage_.dir().File("sales-list.txt");
    run = stage_.Program("corvane-taxcard-list", {"--output", list});
    ASSERT_EQ(run.status, 0) << run.Both();
    run = stage_.Declare("ChangXiaoTaxFile", {Declaration("from-list.txt"), list, "0"});
    EXPECT_EQ(run.status, 0) << run.Both();
    SalesDeclaration fromList = ReadSalesDeclaration(Declaration("from-list.txt"));
    EXPECT_EQ(fromList.header, "Corvane_XiaoXiang");
    EXPECT_EQ(fromList.period, "20240301");
    EXPECT_EQ(fromList.records, expected);

    // The sales declaration from the card's book itself, over the caller's
    // range (no display: the dialog cannot be shown, and the range stands).
    run = stage_.Declare("ChangXiaoTaxDb",
                         {Declaration("from-book.txt"), stage_.TaxCardBook(), "20240301", "20240331"});
    EXPECT_EQ(run.status, 0) << run.Both();
    SalesDeclaration fromBook = ReadSalesDeclaration(Declaration("from-book.txt"));
    EXPECT_EQ(fromBook.header, "Corvane_XiaoXiang");
    EXPECT_EQ(fromBook.period, "20240301");
    EXPECT_EQ(fromBook.records, expected);
    EXPECT_FALSE(std::filesystem::exists(Declaration("cv.db")));
    EXPECT_FALSE(std::filesystem::exists(Declaration("cv.txt")));

    // A range that ends before the card's day keeps nothing.
    run = stage_.Declare("ChangXiaoTaxDb",
                         {Declaration("february.txt"), stage_.TaxCardBook(), "20240201", "20240229"});
    EXPECT_EQ(run.status, 0) << run.Both();
    EXPECT_TRUE(ReadSalesDeclaration(Declaration("february.txt")).records.empty());

    // The purchase declaration from a supplier's list.
    run = stage_.Declare("ChangJinTaxFile",
                         {Declaration("purchase.txt"), SourceDir() + "/samples/purchase-list.txt", "0"});
    EXPECT_EQ(run.status, 0) << run.Both();
    EXPECT_EQ(ScratchDir::Read(Declaration("purchase.txt")),
              ScratchDir::Read(SourceDir() + "/tests/export/fixtures/purchase-declaration.txt"));

    // The second run: nothing is added, issued or voided again.
    run = Ledger({"init"});
    EXPECT_EQ(run.out, "ledger ready: it already holds invoices, nothing added\n");
    run = Ledger({"issue", "1001", "1002", "1003", "1005"});
    EXPECT_EQ(run.status, 1);
    lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.Both();
    for (const char* id : {"1001", "1002", "1003", "1005"})
        EXPECT_NE(
            std::find(lines.begin(), lines.end(), std::string("issue ") + id + ": False " + kNotToIssue),
            lines.end())
            << run.out;
    run = Ledger({"void", "1002"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.out).at(0), "void 1002: False 金税:该发票已经作废!");

    EXPECT_EQ(ReadIssuedInvoices(database_.ConnectionString()), issued);
    const std::string secondList = stage_.dir().File("sales-list-2.txt");
    run = stage_.Program("corvane-taxcard-list", {"--output", secondList});
    ASSERT_EQ(run.status, 0) << run.Both();
    EXPECT_EQ(ScratchDir::Read(secondList), ScratchDir::Read(list));
}

INSTANTIATE_TEST_SUITE_P(Providers, MainJobTest, testing::Values(Provider::SQLite, Provider::PostgreSQL),
                         [](const testing::TestParamInfo<Provider>& info) {
                             return ProviderName(info.param);
                         });

}  // namespace
}  // namespace corvane::test
