// The ledger statements the invoice bridge runs, byte for byte, on the ledger
// schema of either provider: the issue header and lines queries and the
// write-back, the void query, and the earlier edition's two queries.
#include <gtest/gtest.h>

#include "name_compare.h"
#include "decimal_text.h"
#include "provider_error.h"
#include "scratch_database.h"
#include "session.h"

namespace corvane::ado {
namespace {

using corvane::test::Provider;
using corvane::test::ScratchDatabase;

// The id is pasted into the SQL as text. The inner join drops invoices whose customer row is
// missing. Only rows where both cinvalider and cInfoTypeCode are NULL or empty pass, and the bank
// and account are taken from the invoice.
std::string IssueHeaderQuery(const std::string& id) {
    return std::string("SELECT cvouchtype,salebillvouch.SBVID, Customer.cCusName, salebillvouch.cSBVCode, ") +
           "Customer.cCusRegCode, Customer.cCusAddress, Customer.cCusPhone, salebillvouch.cCusBank," +
           " salebillvouch.cCusAccount, salebillvouch.cMemo, salebillvouch.cVerifier," +
           "salebillvouch.cMaker , salebillvouch.dDate " + " FROM Customer INNER JOIN salebillvouch ON " +
           "Customer.cCusCode = salebillvouch.cCusCode " + "WHERE sbvid=" + id +
           " and isnull(cinvalider,'') =''  and isnull(cInfoTypeCode,'')=''";
}

std::string LinesQuery(const std::string& id) { return "select * from SaleBillVouchZW where sbvid=" + id; }

// Setting a non-empty cInfoTypeCode is what removes the invoice from IssueHeaderQuery's results.
std::string WriteBack(const std::string& number, const std::string& typeCode, const std::string& id) {
    return "update salebillvouch set cSBVCode='" + number + "',cInfoTypeCode ='" + typeCode +
           "'  where sbvid=" + id;
}

// The reverse of the issue filter: both the voider and the type code must be non-empty.
std::string VoidQuery(const std::string& id) {
    return std::string("select cvouchtype,csbvcode,isnull(cInfoTypeCode,'') as InfoTypeCode  ") +
           "from salebillvouch where sbvid=" + id +
           "  and isnull(cinvalider,'') <> '' and isnull(cInfoTypeCode,'')<>''";
}

// Unlike the current query, this one accepts only voucher type '26' and takes the bank and account
// from the Customer row.
std::string EarlierIssueHeaderQuery(const std::string& id) {
    return std::string("SELECT salebillvouch.SBVID, Customer.cCusName, salebillvouch.cSBVCode, ") +
           "Customer.cCusRegCode, Customer.cCusAddress, Customer.cCusPhone, Customer.cCusBank," +
           " Customer.cCusAccount, salebillvouch.cMemo, salebillvouch.cVerifier," +
           "salebillvouch.cMaker , salebillvouch.dDate " + " FROM Customer INNER JOIN salebillvouch ON " +
           "Customer.cCusCode = salebillvouch.cCusCode " + "WHERE sbvid=" + id + " and cvouchtype='26' " +
           "and isnull(cinvalider,'') =''  and isnull(cInfoTypeCode,'')=''";
}

// The void filter, restricted to voucher type '26'.
std::string EarlierVoidQuery(const std::string& id) {
    return std::string("select csbvcode,isnull(cInfoTypeCode,'') as InfoTypeCode  ") +
           "from salebillvouch where sbvid=" + id +
           " and cvouchtype='26' and isnull(cinvalider,'') <> '' and isnull(cInfoTypeCode,'')<>''";
}

// A row read by column names in any case.
class Row {
public:
    explicit Row(const ResultSet& rows) {
        for (std::size_t i = 0; i < rows.Columns().size(); ++i) {
            values_.emplace_back(rows.Columns()[i].name, rows.At(i));
        }
    }
    // Linear search in column order, and the first name that matches in any case wins. A missing
    // name records a non-fatal failure and returns a default Value.
    Value operator[](std::string_view name) const {
        for (const auto& [column, value] : values_) {
            if (EqualNamesIgnoringCase(column, name)) return value;
        }
        ADD_FAILURE() << "no column " << name;
        return {};
    }

private:
    std::vector<std::pair<std::string, Value>> values_;
};

// Builds a Value holding std::string, so that text columns compare against the text alternative.
Value Text(const char* text) { return std::string(text); }

class LedgerStatementsTest : public testing::TestWithParam<Provider> {
protected:
    void SetUp() override {
        CORVANE_REQUIRE_DATABASE(database_);
        session_ = OpenSession(database_.ConnectionString());
        session_->Execute(database_.SchemaScript());
        // Seed rows: 1234 is ready to issue. 1235 has type 27 and empty strings where the others
        // have NULL. 1236 is issued and voided. 1237 names a customer that does not exist, and -5
        // has a negative id. Leading and trailing spaces in names are deliberate.
        session_->Execute(
            "insert into Customer values ('C001', ' 华东电子有限公司 ', '310101123456789', "
            "'上海市南京路1号', "
            "'021-12345678', '客户档案银行', '6222000011112222');"
            "insert into Customer values ('C002', '西部商贸', NULL, NULL, NULL, NULL, NULL);"
            // ready to issue, special VAT invoice
            "insert into salebillvouch values (1234, 'XS0001', '26', '2024-03-05', 'C001', ' 工商银行 ', "
            "NULL, "
            "NULL, '张三', '王五', NULL, NULL);"
            // ready to issue, another type; empty texts instead of Null
            "insert into salebillvouch values (1235, 'XS0002', '27', '2024-03-06', 'C002', NULL, NULL, "
            "'备注', '张三', NULL, '', '');"
            // issued on the tax card, then voided in the ledger
            "insert into salebillvouch values (1236, '00012345', '26', '2024-03-07', 'C001', NULL, NULL, "
            "NULL, '张三', NULL, '李四', '3200041140');"
            // its customer is missing
            "insert into salebillvouch values (1237, 'XS0004', '26', '2024-03-08', 'C999', NULL, NULL, "
            "NULL, '张三', NULL, NULL, NULL);"
            "insert into salebillvouch values (-5, 'XS0005', '26', '2024-03-09', 'C001', NULL, NULL, "
            "NULL, '张三', NULL, NULL, NULL);"
            "insert into SaleBillVouchZW (SBVID, cInvCode, cInvName, cinvstd, cinvM_unit, iquantity, "
            "iunitprice,"
            " imoney, itaxunitprice, isum, itax, iTaxRate) values"
            " (1234, 'G1', '笔记本电脑', 'X1', '台', 3, 4273.504274, 12820.51, 5000, 15000.00, 2179.49, 17),"
            " (1234, 'G2', '鼠标', NULL, '个', 2.5, 100, 250.00, 113, 282.50, 32.50, 13),"
            " (1235, 'G3', '键盘', NULL, '个', 1, 10, 10, 11.3, 11.30, 1.30, 13)");
    }

    // Whether the query finds a row, read the way the bridge reads it.
    bool Finds(const std::string& sql) { return session_->Query(sql, CursorKind::ForwardOnly)->Next(); }

    ScratchDatabase database_{GetParam()};
    std::unique_ptr<Session> session_;
};

TEST_P(LedgerStatementsTest, IssueHeaderFindsOnlyInvoicesReadyToIssue) {
    EXPECT_TRUE(Finds(IssueHeaderQuery("1235"))) << "any type, empty texts count as not set";
    EXPECT_TRUE(Finds(IssueHeaderQuery("-5"))) << "a negative id";
    EXPECT_FALSE(Finds(IssueHeaderQuery("1236"))) << "issued and voided";
    EXPECT_FALSE(Finds(IssueHeaderQuery("1237"))) << "no customer row";
    EXPECT_FALSE(Finds(IssueHeaderQuery("999"))) << "no invoice";

    std::unique_ptr<ResultSet> header = session_->Query(IssueHeaderQuery("1234"), CursorKind::ForwardOnly);
    ASSERT_TRUE(header->Next());
    Row row(*header);
    EXPECT_EQ(row["cvouchtype"], Text("26"));
    // Integer ids come back as 64-bit Values.
    EXPECT_EQ(row["SBVID"], Value(std::int64_t{1234}));
    EXPECT_EQ(row["CCUSNAME"], Text(" 华东电子有限公司 "));
    EXPECT_EQ(row["ccusregcode"], Text("310101123456789"));
    EXPECT_EQ(row["cCusAddress"], Text("上海市南京路1号"));
    EXPECT_EQ(row["cCusPhone"], Text("021-12345678"));
    // The invoice's own bank, including its spaces, not the customer's stored bank.
    EXPECT_EQ(row["cCusBank"], Text(" 工商银行 ")) << "the invoice's bank, not the customer's";
    EXPECT_TRUE(IsNull(row["cCusAccount"]));
    EXPECT_TRUE(IsNull(row["cMemo"]));
    EXPECT_EQ(row["cMaker"], Text("张三"));
    EXPECT_EQ(row["dDate"], Value(DateTime{"2024-03-05"}));
    EXPECT_FALSE(header->Next()) << "one invoice";
}

TEST_P(LedgerStatementsTest, LinesAreCountedAndKeepEveryDigit) {
    std::unique_ptr<ResultSet> lines = session_->Query(LinesQuery("1234"), CursorKind::Static);
    EXPECT_EQ(lines->RowCount(), 2);
    // Invoice 1237 has no lines, so its static count is 0 rather than -1.
    EXPECT_EQ(session_->Query(LinesQuery("1237"), CursorKind::Static)->RowCount(), 0);

    std::vector<Row> rows;
    while (lines->Next()) rows.emplace_back(*lines);
    ASSERT_EQ(rows.size(), 2u);
    // LinesQuery has no ORDER BY, so the G1 line is picked by code rather than by position.
    const Row& first = rows[0].operator[]("cInvCode") == Text("G1") ? rows[0] : rows[1];
    // Each value keeps its column's scale: 17 reads "17.0000" at scale 4, and 5000 reads
    // "5000.000000" at scale 6.
    EXPECT_EQ(DecimalOf(first["iTaxRate"]), Decimal{"17.0000"});
    EXPECT_EQ(first["cInvName"], Text("笔记本电脑"));
    EXPECT_EQ(first["cinvM_unit"], Text("台"));
    EXPECT_EQ(DecimalOf(first["iquantity"]), Decimal{"3.0000"});
    EXPECT_EQ(DecimalOf(first["iunitprice"]), Decimal{"4273.504274"});
    EXPECT_EQ(DecimalOf(first["imoney"]), Decimal{"12820.51"});
    EXPECT_EQ(DecimalOf(first["itaxunitprice"]), Decimal{"5000.000000"});
    EXPECT_EQ(DecimalOf(first["isum"]), Decimal{"15000.00"});
    EXPECT_EQ(DecimalOf(first["itax"]), Decimal{"2179.49"});
    // Whichever row was not picked as G1.
    const Row& second = &first == &rows[0] ? rows[1] : rows[0];
    EXPECT_TRUE(IsNull(second["cinvstd"]));
    EXPECT_EQ(DecimalOf(second["iquantity"]), Decimal{"2.5000"});
}

TEST_P(LedgerStatementsTest, WriteBackMarksTheInvoiceIssuedThenTheVoidQueryFindsIt) {
    session_->BeginTransaction();
    // Exactly one invoice row has id 1234.
    EXPECT_EQ(session_->Execute(WriteBack("00000042", "3200041140", "1234")).rowsAffected, 1);
    session_->CommitTransaction();
    EXPECT_FALSE(Finds(IssueHeaderQuery("1234"))) << "issued: no longer offered for issue";
    // The type code alone is not enough: the void query also needs cinvalider set.
    EXPECT_FALSE(Finds(VoidQuery("1234"))) << "not voided in the ledger yet";

    session_->Execute("update salebillvouch set cinvalider = '李四' where SBVID = 1234");
    std::unique_ptr<ResultSet> found = session_->Query(VoidQuery("1234"), CursorKind::ForwardOnly);
    ASSERT_TRUE(found->Next());
    Row row(*found);
    EXPECT_EQ(row["csbvcode"], Text("00000042"));
    EXPECT_EQ(row["InfoTypeCode"], Text("3200041140"));
    // cvouchtype, returned by the current void query, lets the bridge see the invoice type.
    EXPECT_EQ(row["cvouchtype"], Text("26"));
}

TEST_P(LedgerStatementsTest, VoidQueryFindsOnlyIssuedInvoicesVoidedInTheLedger) {
    std::unique_ptr<ResultSet> found = session_->Query(VoidQuery("1236"), CursorKind::ForwardOnly);
    ASSERT_TRUE(found->Next());
    EXPECT_EQ(Row(*found)["CSBVCODE"], Text("00012345"));
    // Each of these lacks either a voider or a type code, or does not exist.
    for (const char* id : {"1234", "1235", "1237", "-5", "999"}) EXPECT_FALSE(Finds(VoidQuery(id))) << id;
}

TEST_P(LedgerStatementsTest, EarlierEditionFindsSpecialInvoicesOnly) {
    std::unique_ptr<ResultSet> header =
        session_->Query(EarlierIssueHeaderQuery("1234"), CursorKind::ForwardOnly);
    ASSERT_TRUE(header->Next());
    Row row(*header);
    // The earlier edition reads bank and account from the Customer row.
    EXPECT_EQ(row["cCusBank"], Text("客户档案银行")) << "the customer's bank";
    EXPECT_EQ(row["cCusAccount"], Text("6222000011112222"));
    EXPECT_FALSE(Finds(EarlierIssueHeaderQuery("1235"))) << "type 27";
    EXPECT_FALSE(Finds(EarlierIssueHeaderQuery("1236")));

    std::unique_ptr<ResultSet> voided = session_->Query(EarlierVoidQuery("1236"), CursorKind::ForwardOnly);
    ASSERT_TRUE(voided->Next());
    EXPECT_EQ(Row(*voided)["InfoTypeCode"], Text("3200041140"));
    // Moving 1236 off type '26' takes it out of the earlier void query.
    session_->Execute("update salebillvouch set cvouchtype = '27' where SBVID = 1236");
    EXPECT_FALSE(Finds(EarlierVoidQuery("1236")));
}

INSTANTIATE_TEST_SUITE_P(Providers, LedgerStatementsTest,
                         testing::Values(Provider::SQLite, Provider::PostgreSQL),
                         [](const auto& info) { return corvane::test::ProviderName(info.param); });

}  // namespace
}  // namespace corvane::ado
