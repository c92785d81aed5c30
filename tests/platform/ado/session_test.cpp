// The providers through Session, the same cases on SQLite and PostgreSQL:
// cursors, values, transactions, errors, and the statement hook.
#include "session.h"

#include <gtest/gtest.h>

#include <corvane/ado_statement_hook.h>
#include "decimal_text.h"
#include "name_compare.h"
#include "provider_error.h"
#include "scratch_database.h"

namespace corvane::ado {
namespace {

using corvane::test::Provider;
using corvane::test::ScratchDatabase;

// Columns are matched through EqualNamesIgnoringCase, because the providers report names in
// different case (PostgreSQL, for example, reports the relation as customer). A missing name
// records a failure and falls back to index 0.
std::size_t ColumnIndex(const ResultSet& rows, std::string_view name) {
    const std::vector<Column>& columns = rows.Columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (EqualNamesIgnoringCase(columns[i].name, name)) return i;
    }
    ADD_FAILURE() << "no column " << name;
    return 0;
}

// Every row, each a list of values.
std::vector<std::vector<Value>> ReadAll(ResultSet& rows) {
    // Reads until Next answers false, copying every column of each row through At.
    std::vector<std::vector<Value>> all;
    while (rows.Next()) {
        std::vector<Value> row;
        for (std::size_t i = 0; i < rows.Columns().size(); ++i) row.push_back(rows.At(i));
        all.push_back(std::move(row));
    }
    return all;
}

// Expects at least one row and answers column 0 of the first.
Value Scalar(Session& session, std::string_view sql) {
    std::unique_ptr<ResultSet> rows = session.Query(sql, CursorKind::ForwardOnly);
    EXPECT_TRUE(rows->Next()) << sql;
    return rows->At(0);
}

// The failure a call raises, or "no failure".
template <typename Call>
std::pair<ProviderFailure, std::string> FailureOf(Call&& call) {
    // Answers the kind and message of a ProviderError; when nothing throws, it answers Unsupported
    // with "no failure". Other exception types are not caught.
    try {
        call();
    } catch (const ProviderError& error) {
        return {error.failure(), error.what()};
    }
    return {ProviderFailure::Unsupported, "no failure"};
}

// Runs each case once per provider, on a fresh scratch database loaded with the ledger schema and
// three customers, C1 to C3. When no database can be made, SetUp stops at the macro, so the test
// body does not run and session_ stays null.
class SessionTest : public testing::TestWithParam<Provider> {
protected:
    void SetUp() override {
        CORVANE_REQUIRE_DATABASE(database_);
        session_ = OpenSession(database_.ConnectionString());
        // The schema script holds several statements in one text, which Execute runs in one call.
        session_->Execute(database_.SchemaScript());
        session_->Execute(
            "insert into Customer (cCusCode, cCusName) values ('C1', 'Alpha'); "
            "insert into Customer (cCusCode, cCusName) values ('C2', 'Beta'); "
            "insert into Customer (cCusCode, cCusName) values ('C3', 'Gamma')");
    }

    std::int64_t CustomerCount(Session& session) {
        // count(*) must come back as the int64 alternative on both providers; std::get throws
        // otherwise.
        return std::get<std::int64_t>(Scalar(session, "select count(*) from Customer"));
    }

    bool OnPostgres() const { return GetParam() == Provider::PostgreSQL; }

    // Declared before session_, so session_ is destroyed, closing its connection, before the
    // database is removed.
    ScratchDatabase database_{GetParam()};
    std::unique_ptr<Session> session_;
};

// A forward-only result reports RowCount -1; a static one reports the actual count, 3 here or 0
// for an empty result.
TEST_P(SessionTest, ForwardOnlyStreamsAndStaticCountsRows) {
    const char* sql = "select cCusCode, cCusName from Customer order by cCusCode";
    std::unique_ptr<ResultSet> forward = session_->Query(sql, CursorKind::ForwardOnly);
    EXPECT_EQ(forward->RowCount(), -1);
    auto rows = ReadAll(*forward);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::get<std::string>(rows[0][1]), "Alpha");
    EXPECT_EQ(std::get<std::string>(rows[2][1]), "Gamma");
    EXPECT_FALSE(forward->Next()) << "the end stays the end";

    std::unique_ptr<ResultSet> fixed = session_->Query(sql, CursorKind::Static);
    EXPECT_EQ(fixed->RowCount(), 3);
    EXPECT_EQ(ReadAll(*fixed).size(), 3u);

    std::unique_ptr<ResultSet> none =
        session_->Query("select cCusCode from Customer where cCusCode = 'none'", CursorKind::Static);
    EXPECT_EQ(none->RowCount(), 0);
    EXPECT_FALSE(none->Next());
    EXPECT_EQ(none->Columns().size(), 1u) << "an empty result still tells its columns";
}

// Integers, Unicode text, empty text, NULL, decimals, dates, doubles and counts must come back as
// the matching Value alternative with every digit. Decimals carry the column's scale: the 3 stored
// in itaxunitprice reads back as 3.000000.
TEST_P(SessionTest, ValuesKeepTheirKindAndEveryDigit) {
    session_->Execute(
        "insert into salebillvouch (SBVID, cCusCode, dDate, cMemo) values (-7, 'C1', '2024-03-05', NULL);"
        "insert into SaleBillVouchZW (SBVID, cInvName, cinvstd, iquantity, iunitprice, imoney, itaxunitprice,"
        " isum, itax, iTaxRate) values (-7, '笔记本电脑', '', 12345678901.2345, 0.000001, -1234567890123.45,"
        " 3, 0.10, NULL, 17)");
    std::unique_ptr<ResultSet> lines =
        session_->Query("select * from SaleBillVouchZW where sbvid=-7", CursorKind::Static);
    ASSERT_TRUE(lines->Next());
    auto at = [&](std::string_view name) { return lines->At(ColumnIndex(*lines, name)); };
    EXPECT_EQ(at("SBVID"), Value(std::int64_t{-7}));
    EXPECT_EQ(at("cInvName"), Value(std::string("笔记本电脑")));
    EXPECT_EQ(at("cinvstd"), Value(std::string())) << "the empty text is not Null";
    EXPECT_EQ(DecimalOf(at("iquantity")), Decimal{"12345678901.2345"});
    EXPECT_EQ(DecimalOf(at("iunitprice")), Decimal{"0.000001"});
    EXPECT_EQ(DecimalOf(at("imoney")), Decimal{"-1234567890123.45"});
    EXPECT_EQ(DecimalOf(at("itaxunitprice")), Decimal{"3.000000"});
    EXPECT_EQ(DecimalOf(at("isum")), Decimal{"0.10"});
    EXPECT_TRUE(IsNull(at("itax")));
    EXPECT_EQ(DecimalOf(at("iTaxRate")), Decimal{"17.0000"});
    // The column itself reports the Decimal kind, so callers can tell it from a double before
    // reading a value.
    EXPECT_EQ(lines->Columns()[ColumnIndex(*lines, "imoney")].kind, ColumnKind::Decimal);

    EXPECT_EQ(Scalar(*session_, "select dDate from salebillvouch"), Value(DateTime{"2024-03-05"}));
    EXPECT_TRUE(IsNull(Scalar(*session_, "select cMemo from salebillvouch")));
    EXPECT_EQ(Scalar(*session_, "select cast(1.5 as double precision)"), Value(1.5));
    EXPECT_EQ(Scalar(*session_, "select count(*) from Customer"), Value(std::int64_t{3}));
    // isnull(cMemo,'') runs on both providers and turns the NULL memo into empty text.
    EXPECT_EQ(Scalar(*session_, "select isnull(cMemo,'') as Memo from salebillvouch"), Value(std::string()));
}

// The second session sees the insert only after commit and never sees the rolled-back delete,
// while the first sees its own uncommitted delete.
TEST_P(SessionTest, TransactionsAreSeenFromAnotherConnectionOnlyOnceCommitted) {
    std::unique_ptr<Session> other = OpenSession(database_.ConnectionString());

    session_->BeginTransaction();
    session_->Execute("insert into Customer (cCusCode) values ('C4')");
    EXPECT_EQ(CustomerCount(*other), 3);
    session_->CommitTransaction();
    EXPECT_EQ(CustomerCount(*other), 4);

    session_->BeginTransaction();
    session_->Execute("delete from Customer");
    EXPECT_EQ(CustomerCount(*session_), 0);
    session_->RollbackTransaction();
    EXPECT_EQ(CustomerCount(*other), 4);
    EXPECT_EQ(CustomerCount(*session_), 4);
}

// Commit or rollback without a transaction, and a nested Begin, fail with these kinds and
// messages. After a rollback the session accepts a new transaction.
TEST_P(SessionTest, TransactionMisuseFailsAsThePlatformDoes) {
    auto commit = FailureOf([&] { session_->CommitTransaction(); });
    EXPECT_EQ(commit.first, ProviderFailure::NoTransaction);
    EXPECT_EQ(commit.second, "No transaction is active.");
    EXPECT_EQ(FailureOf([&] { session_->RollbackTransaction(); }).first, ProviderFailure::NoTransaction);

    session_->BeginTransaction();
    auto nested = FailureOf([&] { session_->BeginTransaction(); });
    EXPECT_EQ(nested.first, ProviderFailure::TransactionActive);
    EXPECT_EQ(nested.second, "Only one transaction can be active on this session.");
    session_->RollbackTransaction();
    EXPECT_EQ(FailureOf([&] { session_->RollbackTransaction(); }).first, ProviderFailure::NoTransaction);
    session_->BeginTransaction();  // the connection is as good as new
    session_->CommitTransaction();
}

// Errors carry the text SQLite or the server gave, so the expected messages differ per provider. A
// Query with two statements fails on both providers, but with a different kind on each.
TEST_P(SessionTest, FailuresCarryTheDatabasesOwnMessage) {
    auto query = FailureOf([&] { session_->Query("select * from nosuch", CursorKind::ForwardOnly); });
    EXPECT_EQ(query.first, ProviderFailure::Database);
    EXPECT_EQ(query.second, OnPostgres() ? "relation \"nosuch\" does not exist" : "no such table: nosuch");

    auto execute = FailureOf([&] { session_->Execute("update Customer set nosuch = 1"); });
    EXPECT_EQ(execute.first, ProviderFailure::Database);
    EXPECT_EQ(execute.second, OnPostgres() ? "column \"nosuch\" of relation \"customer\" does not exist"
                                           : "no such column: nosuch");

    EXPECT_EQ(FailureOf([&] { session_->Query("select 1; select 2", CursorKind::Static); }).first,
              OnPostgres() ? ProviderFailure::Database : ProviderFailure::Unsupported)
        << "a recordset is opened on one statement";
    if (OnPostgres()) {
        EXPECT_EQ(FailureOf([&] {
                      session_->Query("select 1; delete from Customer", CursorKind::ForwardOnly);
                  }).first,
                  ProviderFailure::Database);
        EXPECT_EQ(CustomerCount(*session_), 3) << "nothing of a text with two statements ran";
    }
    for (CursorKind kind : {CursorKind::ForwardOnly, CursorKind::Static}) {
        // A semicolon within a literal, and a text without one: both are one statement.
        for (const char* sql : {"select 'a;b' as t", "select 'a,b' as t"}) {
            std::unique_ptr<ResultSet> rows = session_->Query(sql, kind);
            ASSERT_TRUE(rows->Next()) << sql;
            // substr(8, 3) takes the three characters between the quotes, a;b or a,b, which the
            // row must echo back.
            EXPECT_EQ(rows->At(0), Value(std::string(sql).substr(8, 3))) << sql;
        }
    }
    if (!OnPostgres()) {
        // Every row of a static cursor is read at open: a binary value in a later row fails there.
        auto binary =
            FailureOf([&] { session_->Query("select 'a' as t union all select x'00'", CursorKind::Static); });
        EXPECT_EQ(binary.first, ProviderFailure::Unsupported);
        EXPECT_EQ(binary.second, "Column t holds a binary value, which is not read as a field value.");
    }
    // The explicit length of 31 keeps the embedded NUL and the delete after it, which construction
    // from a char pointer would cut off; Execute must refuse the text with Unsupported.
    std::string withNul("select 1\0; delete from Customer", 31);
    EXPECT_EQ(FailureOf([&] { session_->Execute(withNul); }).first, ProviderFailure::Unsupported);
    EXPECT_EQ(CustomerCount(*session_), 3) << "the connection still works, nothing was deleted";
}

// A forward-only result opened before an update, a static query and a rollback on the same session
// still yields the original names Beta and Gamma afterwards.
TEST_P(SessionTest, ForwardOnlyResultStaysReadableWhileOtherStatementsRun) {
    std::unique_ptr<ResultSet> names =
        session_->Query("select cCusName from Customer order by cCusCode", CursorKind::ForwardOnly);
    ASSERT_TRUE(names->Next());
    EXPECT_EQ(names->At(0), Value(std::string("Alpha")));

    session_->BeginTransaction();
    session_->Execute("update Customer set cCusName = 'changed'");
    std::unique_ptr<ResultSet> second = session_->Query("select cCusName from Customer", CursorKind::Static);
    EXPECT_EQ(second->RowCount(), 3);
    session_->RollbackTransaction();

    // The rest of the first result as it was when it was opened.
    ASSERT_TRUE(names->Next());
    EXPECT_EQ(names->At(0), Value(std::string("Beta")));
    ASSERT_TRUE(names->Next());
    EXPECT_EQ(names->At(0), Value(std::string("Gamma")));
    EXPECT_FALSE(names->Next());
}

// rowsAffected counts the rows a statement changed: 2 here, 0 when none match, and -1 for a create
// table. When the text ends with a select, the select's rows come back forward-only, alongside the
// delete's count of 1.
TEST_P(SessionTest, ExecuteCountsChangedRowsAndHandsBackRows) {
    EXPECT_EQ(session_->Execute("update Customer set cCusPhone = '1' where cCusCode <> 'C1'").rowsAffected,
              2);
    EXPECT_EQ(session_->Execute("update Customer set cCusPhone = '1' where cCusCode = 'none'").rowsAffected,
              0);
    EXPECT_EQ(session_->Execute("create table scratch (a integer)").rowsAffected, -1);
    ExecuteResult both = session_->Execute(
        "delete from Customer where cCusCode = 'C3'; select cCusCode from Customer order by cCusCode");
    EXPECT_EQ(both.rowsAffected, 1);
    ASSERT_TRUE(both.rows);
    EXPECT_EQ(both.rows->RowCount(), -1) << "rows from Execute come forward-only";
    EXPECT_EQ(ReadAll(*both.rows).size(), 2u);
}

// While the hook object lives, each call reports its kind and the exact text given, unchanged
// isnull and double spaces included. Transaction calls report empty text, and a rollback that
// fails for lack of a transaction is still reported.
TEST_P(SessionTest, StatementHookSeesEveryStatementAsSent) {
    std::vector<std::pair<StatementKind, std::string>> seen;
    ScopedStatementHook hook(
        [&](StatementKind kind, std::string_view text) { seen.emplace_back(kind, text); });
    session_->BeginTransaction();
    session_->Query("select isnull(cCusName,'') as n  from Customer", CursorKind::Static);
    session_->Execute("update Customer set cCusName='x'  where 1=0");
    session_->CommitTransaction();
    FailureOf([&] { session_->RollbackTransaction(); });
    std::vector<std::pair<StatementKind, std::string>> expected{
        {StatementKind::BeginTrans, ""},
        {StatementKind::Query, "select isnull(cCusName,'') as n  from Customer"},
        {StatementKind::Execute, "update Customer set cCusName='x'  where 1=0"},
        {StatementKind::CommitTrans, ""},
        {StatementKind::RollbackTrans, ""},
    };
    EXPECT_EQ(seen, expected);
}

TEST_P(SessionTest, FailedStatementInATransactionDecidesWhatCommitKeeps) {
    session_->BeginTransaction();
    session_->Execute("insert into Customer (cCusCode) values ('C4')");
    // The second insert repeats the key C1 and fails; what the commit that follows keeps differs
    // per provider.
    EXPECT_THROW(session_->Execute("insert into Customer (cCusCode) values ('C1')"), ProviderError);
    if (OnPostgres()) {
        // The server has given the whole transaction up: commit must not report success.
        auto commit = FailureOf([&] { session_->CommitTransaction(); });
        EXPECT_EQ(commit.first, ProviderFailure::Database);
        EXPECT_EQ(CustomerCount(*session_), 3);
    } else {
        session_->CommitTransaction();  // SQLite undoes only the failed statement
        EXPECT_EQ(CustomerCount(*session_), 4);
    }
}

// Names the instances after ProviderName, so each case is reported once for SQLite and once for
// PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Providers, SessionTest, testing::Values(Provider::SQLite, Provider::PostgreSQL),
                         [](const auto& info) { return corvane::test::ProviderName(info.param); });

// A path in a missing directory and a file of plain text both fail as Database errors whose
// message is SQLite's text, then ": " and the path.
TEST(SqliteSessionTest, OpeningWhatIsNoDatabaseFailsWithSqlitesMessage) {
    auto missingDirectory =
        FailureOf([] { OpenSession("Provider=SQLite;Data Source=/nonexistent/dir/x.db"); });
    EXPECT_EQ(missingDirectory.first, ProviderFailure::Database);
    EXPECT_EQ(missingDirectory.second, "unable to open database file: /nonexistent/dir/x.db");

    ScratchDatabase database(Provider::SQLite);
    // In "Provider=SQLite;Data Source=<path>" the first '=' is at index 8; searching from index 10
    // finds the one after Data Source, and what follows it is the file path.
    std::string file = database.ConnectionString().substr(database.ConnectionString().find('=', 10) + 1);
    FILE* junk = std::fopen(file.c_str(), "w");
    ASSERT_NE(junk, nullptr);
    std::fputs("this is no database, just text that goes on long enough to fill a header page....", junk);
    std::fclose(junk);
    EXPECT_EQ(FailureOf([&] { OpenSession(database.ConnectionString()); }).second,
              "file is not a database: " + file);
}

// PostgreSQL-only cases, skipped when there is no cluster, or failed where PostgreSQL is required.
class PostgresSessionTest : public testing::Test {
protected:
    void SetUp() override { CORVANE_REQUIRE_DATABASE(database_); }
    ScratchDatabase database_{Provider::PostgreSQL};
};

// Inside an open transaction, a second session ends the first one's server process. The next query
// then fails with the server's termination message, and commit, rollback and Execute all keep
// failing.
TEST_F(PostgresSessionTest, ConnectionTheServerTerminatedFailsWithTheServersMessage) {
    std::unique_ptr<Session> session = OpenSession(database_.ConnectionString());
    session->BeginTransaction();
    std::int64_t pid = std::get<std::int64_t>(Scalar(*session, "select pg_backend_pid()"));

    std::unique_ptr<Session> admin = OpenSession(database_.ConnectionString());
    EXPECT_EQ(Scalar(*admin, "select pg_terminate_backend(" + std::to_string(pid) + ")"), Value(true));

    auto query = FailureOf([&] { session->Query("select 1", CursorKind::ForwardOnly); });
    EXPECT_EQ(query.first, ProviderFailure::Database);
    EXPECT_EQ(query.second, "terminating connection due to administrator command");
    // Every further use reports the lost connection, none pretends success.
    EXPECT_EQ(FailureOf([&] { session->CommitTransaction(); }).first, ProviderFailure::Database);
    EXPECT_EQ(FailureOf([&] { session->RollbackTransaction(); }).first, ProviderFailure::Database);
    EXPECT_EQ(FailureOf([&] { session->Execute("select 1"); }).first, ProviderFailure::Database);
}

TEST_F(PostgresSessionTest, BadKeywordsFailWithLibpqsMessage) {
    // The connection string ends with dbname=<name>, so the suffix names a database that does not
    // exist, and opening fails inside libpq.
    auto failure = FailureOf([&] { OpenSession(database_.ConnectionString() + "_missing"); });
    EXPECT_EQ(failure.first, ProviderFailure::Database);
    EXPECT_NE(failure.second.find("does not exist"), std::string::npos) << failure.second;
}

}  // namespace
}  // namespace corvane::ado
