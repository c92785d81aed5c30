// corvane-ledger processes against one ledger, on SQLite and on PostgreSQL:
// several issuing and voiding overlapping invoices at once (every ledger
// invoice reaches the tax card at most once, and the ledger's number is the
// card's), and a run whose ledger connection is lost.
#include <adodb.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "job_stage.h"
#include "scratch_database.h"
#include "test_env.h"

namespace corvane::test {
namespace {

struct CardInvoice {
    std::string typeCode;
    bool voided = false;
};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

class LedgerProcessesTest : public testing::TestWithParam<Provider> {
protected:
    LedgerProcessesTest() : database_(GetParam()), stage_("e2e-race-" + ProviderName(GetParam())) {
        stage_.environment()["CORVANE_TAXCARD_CREATE"] = "1";
    }
    void SetUp() override { CORVANE_REQUIRE_DATABASE(database_); }
    void TearDown() override {
        if (comReady_) CoUninitialize();
    }

    // Runs statements on the ledger through a connection of the test's own.
    void RunOnLedger(const std::string& statements) {
        if (!comReady_) {
            stage_.UseRegistries();
            ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
            comReady_ = true;
        }
        _ConnectionPtr cn;
        ASSERT_EQ(cn.CreateInstance(__uuidof(Connection)), S_OK);
        cn->Open(_bstr_t(database_.ConnectionString()), "", "", adConnectUnspecified);
        cn->Execute(_bstr_t(statements), nullptr, adCmdText | adExecuteNoRecords);
    }

    ProgramRun Ledger(const std::vector<std::string>& args) const {
        return stage_.Ledger(database_.ConnectionString(), args);
    }

    ScratchDatabase database_;
    JobStage stage_;

private:
    bool comReady_ = false;
};

TEST_P(LedgerProcessesTest, EveryInvoiceReachesTheCardOnce) {
    for (const ProgramRun& failed : stage_.RegisterServers()) ADD_FAILURE() << failed.Both();
    ASSERT_EQ(Ledger({"init"}).status, 0);

    // Four issuers of the same invoices in different orders, two voiders.
    const std::vector<std::vector<std::string>> jobs = {
        {"issue", "1001", "1002", "1003", "1005", "1006"},
        {"issue", "1006", "1005", "1003", "1002", "1001"},
        {"issue", "1003", "1001", "1006", "1002", "1005"},
        {"issue", "1005", "1006", "1001", "1003", "1002"},
        {"void", "1002", "1006"},
        {"void", "1006", "1002"},
    };
    std::vector<ProgramRun> runs(jobs.size());
    {
        std::vector<std::jthread> workers;
        for (std::size_t i = 0; i < jobs.size(); ++i)
            workers.emplace_back([&, i] { runs[i] = Ledger(jobs[i]); });
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        // False is an expected answer for a loser; a lost ledger or a crash is not.
        EXPECT_TRUE(runs[i].status == 0 || runs[i].status == 1) << runs[i].Both();
        for (const std::string& line : Lines(runs[i].out))
            EXPECT_EQ(line.find("database is locked"), std::string::npos) << line;
    }

    // The ledger: type code and number of every issued invoice.
    const ProgramRun list = Ledger({"list"});
    ASSERT_EQ(list.status, 0) << list.Both();
    std::map<std::string, CardInvoice> ledger;
    for (const std::string& line : Lines(list.out)) {
        const std::vector<std::string> words = Words(line);
        const std::size_t issued = line.find(" issued ");
        if (issued == std::string::npos) continue;
        const std::vector<std::string> state = Words(line.substr(issued));
        ASSERT_GE(state.size(), 3u) << line;
        std::string number = state[2];
        if (number.back() == ',') number.pop_back();
        // Each type code has a roll of numbers of its own.
        const std::string invoice = state[1] + " " + number;
        ASSERT_FALSE(ledger.count(invoice)) << "two ledger invoices hold " << invoice;
        ledger[invoice] = {state[1], line.find("voided by") != std::string::npos};
    }

    // The card: type code and number of every invoice it issued.
    const ProgramRun cardList = stage_.Program("corvane-taxcard-list", {"--month", "202403"});
    ASSERT_EQ(cardList.status, 0) << cardList.Both();
    std::map<std::string, CardInvoice> card;
    for (const std::string& line : Lines(cardList.out)) {
        const std::vector<std::string> words = Words(line);
        if (words.size() < 9) continue;
        const std::string invoice = words[1] + " " + words[2];
        ASSERT_FALSE(card.count(invoice)) << "the card issued " << invoice << " twice";
        card[invoice] = {words[1], words[0][0] == '#'};
    }

    // Five issuable invoices (1004 is refused by the card), each at most once;
    // 1002 and 1006 only when an issuer reached them before a voider did.
    EXPECT_GE(card.size(), 3u) << cardList.out;
    EXPECT_LE(card.size(), 5u) << cardList.out;
    EXPECT_EQ(card.size(), ledger.size()) << list.out << cardList.out;
    for (const auto& [number, invoice] : ledger) {
        ASSERT_TRUE(card.count(number)) << number << " is in the ledger, not on the card";
        EXPECT_EQ(card[number].typeCode, invoice.typeCode) << number;
        // Voided in the ledger after the issue: voided on the card too.
        EXPECT_EQ(card[number].voided, invoice.voided) << number << "\n" << list.out << cardList.out;
    }
    const ProgramRun pending = Ledger({"pending"});
    EXPECT_EQ(pending.status, 0);
    EXPECT_EQ(pending.out, "") << "no write-back is left pending";
}

// The ledger's connection is lost at the first invoice: the run stops there
// (exit 3) instead of trying every remaining id.
TEST_P(LedgerProcessesTest, ALostLedgerStopsTheRun) {
    if (GetParam() != Provider::PostgreSQL) GTEST_SKIP() << "an embedded database has no connection to lose";
    for (const ProgramRun& failed : stage_.RegisterServers()) ADD_FAILURE() << failed.Both();
    ASSERT_EQ(Ledger({"init"}).status, 0);
    // Writing invoice 1002 ends the writer's own server process.
    RunOnLedger(
        "create function end_backend() returns trigger language plpgsql as $$ begin "
        "if new.sbvid = 1002 then perform pg_terminate_backend(pg_backend_pid()); end if; return new; end "
        "$$; "
        "create trigger end_backend before update on salebillvouch for each row execute function "
        "end_backend()");
    const ProgramRun run = Ledger({"issue", "1001", "1002", "1003", "1005"});
    EXPECT_EQ(run.status, 3) << run.Both();
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.Both();
    EXPECT_EQ(lines[0], "issue 1001: True 金税:开票成功");
    EXPECT_EQ(lines[1].rfind("issue 1002: False ", 0), 0u) << lines[1];
    EXPECT_NE(run.err.find("corvane-ledger: the ledger cannot be reached: "), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Providers, LedgerProcessesTest,
                         testing::Values(Provider::SQLite, Provider::PostgreSQL),
                         [](const testing::TestParamInfo<Provider>& info) {
                             return ProviderName(info.param);
                         });

}  // namespace
}  // namespace corvane::test
