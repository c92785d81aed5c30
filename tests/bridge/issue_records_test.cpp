// The records' own rules: what a ledger is (one identity for every spelling
// of one database, none shared by two, no password in it) and the record's
// text, both ways.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IssueRecords.h"
#include "LedgerIdentity.h"
#include "scratch_dir.h"

namespace corvane::test {
namespace {

using bridge::CardValue;
using bridge::IssueRecord;
using bridge::LedgerIdentity;
using bridge::StripPasswords;

TEST(LedgerIdentityTest, OneSqliteFileHowEverItIsNamed) {
    ScratchDir scratch("ledger-identity");
    std::filesystem::create_directories(scratch.File("real/sub"));
    std::filesystem::create_directory_symlink(scratch.File("real"), scratch.File("link"));
    const std::string identity = LedgerIdentity("Provider=SQLite;Data Source=" + scratch.File("real/l.db"));
    for (const std::string& name : {
             "Data Source=" + scratch.File("link/l.db"),
             "provider = sqlite ; data source = '" + scratch.File("real/sub/../l.db") + "'",
             "Provider=SQLite;Data Source=\"" + scratch.File("link/./l.db") + "\";",
         })
        EXPECT_EQ(LedgerIdentity(name), identity) << name;
    EXPECT_EQ(identity.rfind("SQLite:/", 0), 0u) << identity;
    EXPECT_NE(LedgerIdentity("Data Source=" + scratch.File("real/m.db")), identity);
}

TEST(LedgerIdentityTest, OnePostgresDatabaseHowEverItIsNamedAndNoPassword) {
    ::unsetenv("PGPORT");
    ::unsetenv("PGHOST");
    ::unsetenv("PGDATABASE");
    ::unsetenv("PGUSER");
    const std::string expected = "PostgreSQL:dbname=ledger host=/run/pg port=5432 user=clerk";
    for (const char* name : {
             "Provider=PostgreSQL;host=/run/pg port=5432 user=clerk dbname=ledger",
             "Provider=PostgreSQL;dbname=ledger  user = clerk host='/run/pg' password=secret",
             "Provider=PostgreSQL;user=clerk dbname=ledger host=/run/pg connect_timeout=5 sslpassword=x",
             "Provider=PostgreSQL;postgresql://clerk:secret@%2Frun%2Fpg:5432/ledger?application_name=x",
         })
        EXPECT_EQ(LedgerIdentity(name), expected) << name;
    // The defaults: the database is named after the user.
    EXPECT_EQ(LedgerIdentity("Provider=PostgreSQL;host=/run/pg user=ledger"),
              "PostgreSQL:dbname=ledger host=/run/pg port=5432 user=ledger");
    EXPECT_NE(LedgerIdentity("Provider=PostgreSQL;host=/run/pg user=clerk dbname=other"), expected);
    EXPECT_NE(LedgerIdentity("Provider=PostgreSQL;host=/run/pg user=clerk dbname=ledger port=5433"),
              expected);
    EXPECT_EQ(LedgerIdentity("Provider=PostgreSQL;host=/run/pg user=clerk dbname='my ledger'"),
              "PostgreSQL:dbname='my ledger' host=/run/pg port=5432 user=clerk");
}

// A text neither provider reads keeps everything but its passwords, however
// they are quoted; removing them twice changes nothing more.
TEST(LedgerIdentityTest, PasswordsAreStrippedToAFixedPoint) {
    struct Case {
        std::string text, stripped;
    };
    for (const Case& c : std::vector<Case>{
             {"Provider=Other;Password=\"se;cret\";x=1", "Provider=Other;;x=1"},
             {"Provider=Other;PWD=abc;Data Source=a", "Provider=Other;;Data Source=a"},
             {"=\";Password=\";=\";pwd=", "=\";;"},
             {"a=1 password='it''s' b=2", "a=1  b=2"},
             {"postgresql://u:secret@host/db", "postgresql://u@host/db"},
             {"passwordless=1", "passwordless=1"},
         }) {
        EXPECT_EQ(StripPasswords(c.text), c.stripped) << c.text;
        EXPECT_EQ(StripPasswords(StripPasswords(c.text)), StripPasswords(c.text)) << c.text;
    }
    const std::string identity = LedgerIdentity("Provider=Other;Password=\"se;cret\"");
    EXPECT_EQ(identity.find("se"), std::string::npos) << identity;
    EXPECT_EQ(identity.find("cret"), std::string::npos) << identity;
}

TEST(IssueRecordTest, TextsBothWays) {
    struct Case {
        IssueRecord record;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{
             {{false, "XS-1001", {}, {}}, "intent\tXS-1001"},
             {{true, "", {CardValue::Kind::Text, "12345"}, {CardValue::Kind::Text, "1100041140"}},
              "issued\t\t=12345\t=1100041140"},
             {{true, "a\tb%c\n", {CardValue::Kind::Null, {}}, {CardValue::Kind::Empty, {}}},
              "issued\ta%09b%25c%0A\tnull\tempty"},
             {{true, "单据", {CardValue::Kind::Text, "123456789"}, {CardValue::Kind::Text, ""}},
              "issued\t单据\t=123456789\t="},
         }) {
        EXPECT_EQ(bridge::FormatIssueRecord(c.record), c.text);
        EXPECT_EQ(bridge::ParseIssueRecord(c.text), c.record) << c.text;
    }
    for (const char* garbage : {"", "intent", "issued\tx\t=1", "issued\tx\t1\t=2", "intent\t%4", "other\tx",
                                "00012345\t1100041140\tXS-1001"})
        EXPECT_FALSE(bridge::ParseIssueRecord(garbage)) << garbage;
}

// A writer killed between making a ledger's key and naming the ledger in it
// leaves a key without "Ledger": the next record takes the key over, and every
// key opened on the way is closed (a lost handle leaks under the sanitizers).
TEST(IssueRecordsTest, AKeyLeftWithoutItsLedgerIsTakenOver) {
    ScratchDir scratch("issue-records");
    ::setenv("CORVANE_USER_REGISTRY", scratch.File("user-registry").c_str(), 1);
    const bridge::IssueRecords records("Provider=SQLite;Data Source=" + scratch.File("l.db"));
    const IssueRecord intent{false, "XS-1", {}, {}};
    ASSERT_EQ(records.Write(1, intent), ERROR_SUCCESS);

    HKEY all = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, bridge::kIssueRecordsKey, 0, KEY_ALL_ACCESS, &all),
              ERROR_SUCCESS);
    char name[64];
    DWORD length = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(all, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    HKEY ledger = nullptr;
    ASSERT_EQ(RegOpenKeyExA(all, name, 0, KEY_ALL_ACCESS, &ledger), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(ledger, "Ledger"), ERROR_SUCCESS);
    RegCloseKey(ledger);
    RegCloseKey(all);

    std::optional<IssueRecord> found;
    ASSERT_EQ(records.Find(1, &found), ERROR_SUCCESS);
    EXPECT_FALSE(found) << "a key that names no ledger is nobody's";
    ASSERT_EQ(records.Write(2, intent), ERROR_SUCCESS);
    ASSERT_EQ(records.Find(2, &found), ERROR_SUCCESS);
    EXPECT_EQ(found, intent);
    std::vector<bridge::IssueRecords::Entry> entries;
    ASSERT_EQ(records.All(&entries), ERROR_SUCCESS);
    EXPECT_EQ(entries.size(), 2u);
    ::unsetenv("CORVANE_USER_REGISTRY");
}

}  // namespace
}  // namespace corvane::test
