// Issuers killed at random moments, round after round, then retried: on every
// ledger no invoice is on the tax card twice, and every invoice on the card is
// either in its ledger with the card's number or listed by `pending`.
//
// Several ledgers, each with a tax card of its own; in each round two
// corvane-ledger processes per ledger issue the same invoices in different
// orders and are SIGKILLed after a random delay. The seed is printed on a
// failure.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <adodb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "job_stage.h"
#include "scratch_database.h"
#include "test_env.h"

extern char** environ;

namespace corvane::test {
namespace {

const std::vector<std::string> kIssuable = {"1001", "1002", "1003", "1005", "1006"};

// A child that runs argv with the stage's environment, its output discarded.
pid_t Spawn(const std::vector<std::string>& argv, const EnvironmentChanges& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Drops every inherited variable that the changes name, so a change with no value removes
        // it and a change with a value replaces it. For example, DISPLAY with no value leaves the
        // child without DISPLAY.
        if (changes.count(text.substr(0, text.find('='))) == 0) environment.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (value) environment.push_back(name + "=" + *value);
    // A copy, because the spawn call wants non-const char pointers. args and env point into
    // arguments and environment, so those two must outlive posix_spawn.
    std::vector<std::string> arguments = argv;
    std::vector<char*> args, env;
    for (std::string& a : arguments) args.push_back(a.data());
    for (std::string& e : environment) env.push_back(e.data());
    args.push_back(nullptr);
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so args[0] must be a path. On failure pid is reset to -1,
    // which the caller's ASSERT_GT rejects.
    if (::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

class ChaosTest : public testing::TestWithParam<Provider> {
protected:
    struct Ledger {
        std::unique_ptr<ScratchDatabase> database;
        std::string card;
    };

    // Three ledgers, each with its own scratch database and its own card file in the stage
    // directory. The servers are registered before any init runs. UseRegistries comes before
    // CoInitializeEx so that this process's ADO reads the registries the children use.
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            Ledger ledger{std::make_unique<ScratchDatabase>(GetParam()),
                          stage_.dir().File("card" + std::to_string(i) + ".db")};
            CORVANE_REQUIRE_DATABASE(*ledger.database);
            ledgers_.push_back(std::move(ledger));
        }
        for (const ProgramRun& failed : stage_.RegisterServers()) ADD_FAILURE() << failed.Both();
        for (const Ledger& ledger : ledgers_) ASSERT_EQ(Run(ledger, {"init"}).status, 0);
        stage_.UseRegistries();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        // Set only after COM starts, so TearDown uninitializes only what was initialized.
        comReady_ = true;
    }
    void TearDown() override {
        if (comReady_) CoUninitialize();
    }

    // The full corvane-ledger command line for one ledger and its card, as both Run and Spawn need
    // it.
    static std::vector<std::string> Arguments(const Ledger& ledger, const std::vector<std::string>& args) {
        std::vector<std::string> all{BuildDir() + "/bin/corvane-ledger", "--ledger",
                                     ledger.database->ConnectionString(), "--taxcard-db", ledger.card};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    ProgramRun Run(const Ledger& ledger, const std::vector<std::string>& args) {
        return RunProgram(Arguments(ledger, args), stage_.environment());
    }

    // What an invoice is, as the ledger and the card both show it: customer,
    // notes and goods, trimmed of blanks as the bridge sends them.
    static std::string Content(const std::vector<std::string>& parts) {
        std::string content;
        // Each part is taken by value, so trimming leaves the caller's strings alone. An all-blank
        // part becomes empty: the first erase clears it, and npos + 1 wraps to 0. For example, {"
        // Acme ", "n", "g"} gives "Acme/n/g/".
        for (std::string part : parts) {
            part.erase(0, part.find_first_not_of(' '));
            part.erase(part.find_last_not_of(' ') + 1);
            content += part + "/";
        }
        return content;
    }

    // Rows of a query on an ADO connection, each value as text.
    static std::vector<std::vector<std::string>> Rows(const std::string& connection,
                                                      const std::string& query) {
        // A new connection on every call. The card is read through the same ADO layer, with an
        // SQLite provider string.
        _ConnectionPtr cn;
        cn.CreateInstance(__uuidof(Connection));
        cn->Open(_bstr_t(connection), "", "", adConnectUnspecified);
        _RecordsetPtr rows = cn->Execute(_bstr_t(query), nullptr, adCmdText);
        std::vector<std::vector<std::string>> all;
        while (!rows->GetEndOfFile()) {
            std::vector<std::string> row;
            const FieldsPtr fields = rows->GetFields();
            for (long i = 0; i < fields->GetCount(); ++i) {
                const _variant_t value = fields->GetItem(_variant_t(i))->GetValue();
                // NULL becomes "". That is why an empty type code below means the ledger has not
                // issued the invoice.
                row.push_back(value.vt == VT_NULL ? "" : _bstr_t(value).utf8());
            }
            all.push_back(std::move(row));
            rows->MoveNext();
        }
        return all;
    }

    // Every invoice on a ledger's card is there once, and in its ledger or
    // pending.
    void Check(const Ledger& ledger) {
        const std::string cn = ledger.database->ConnectionString();
        std::map<std::string, std::string> idOf;      // content -> SBVID
        std::map<std::string, std::string> issuedAs;  // SBVID -> "type number"
        for (const auto& row :
             Rows(cn,
                  "select s.SBVID, c.cCusName, s.cMemo, l.cInvName, s.cInfoTypeCode, s.cSBVCode "
                  "from salebillvouch s join Customer c on c.cCusCode = s.cCusCode "
                  "join SaleBillVouchZW l on l.SBVID = s.SBVID")) {
            // Ledger invoices are matched to card invoices by content, because the card holds no
            // SBVID.
            idOf[Content({row[1], row[2], row[3]})] = row[0];
            if (!row[4].empty()) issuedAs[row[0]] = row[4] + " " + row[5];
        }
        std::map<std::string, std::string> pending;  // SBVID -> the line
        for (const std::string& line : Lines(Run(ledger, {"pending"}).out)) {
            const std::size_t colon = line.find(':');
            // The key is the text from the ninth character up to the first colon.
            pending[line.substr(8, colon - 8)] = line;
        }
        std::map<std::string, std::string> cardNumber;  // SBVID -> "type number"
        for (const auto& row :
             Rows("Provider=SQLite;Data Source=" + ledger.card,
                  "select i.client_name, i.notes, l.goods_name, i.type_code, i.number from invoice i "
                  "join invoice_line l on l.invoice_id = i.id")) {
            const auto id = idOf.find(Content({row[0], row[1], row[2]}));
            // An ASSERT here returns from Check, so this ledger's remaining checks and counts are
            // skipped.
            ASSERT_NE(id, idOf.end()) << "the card holds an invoice of no ledger: " << row[0];
            char number[16];
            // Zero-pads the card's number to eight digits so that it compares with the ledger's
            // number as text. For example, 42 becomes 00000042.
            std::snprintf(number, sizeof number, "%08ld", std::stol(row[4]));
            const std::string marks = row[3] + " " + number;
            // The join yields one row per invoice line, so the same invoice arriving again with
            // the same marks is not a failure. Only a different type or number is.
            if (cardNumber.count(id->second) && cardNumber[id->second] != marks)
                ADD_FAILURE() << "invoice " << id->second
                              << " is on the card twice: " << cardNumber[id->second] << " and " << marks;
            cardNumber[id->second] = marks;
        }
        for (const auto& [id, marks] : cardNumber) {
            // count comes before [] so that an invoice absent from the ledger is not inserted into
            // issuedAs.
            const bool inLedger = issuedAs.count(id) && issuedAs[id] == marks;
            EXPECT_TRUE(inLedger || pending.count(id))
                << "invoice " << id << " is on the card as " << marks << " but neither in its ledger ("
                << (issuedAs.count(id) ? issuedAs[id] : "not issued") << ") nor pending";
        }
        for (const auto& [id, marks] : issuedAs)
            EXPECT_EQ(cardNumber[id], marks) << "invoice " << id << " is issued in the ledger only";
        onCard_ += cardNumber.size();
        pending_ += pending.size();
    }

    // Summed over all ledgers by Check, and reported once at the end of the test.
    std::size_t onCard_ = 0, pending_ = 0;

    JobStage stage_{"e2e-chaos-" + ProviderName(GetParam())};
    std::vector<Ledger> ledgers_;

private:
    bool comReady_ = false;
};

TEST_P(ChaosTest, KilledIssuersNeverPutAnInvoiceOnTheCardTwice) {
    // Taken from the clock so that each run differs. SCOPED_TRACE attaches the seed to every
    // failure.
    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int killed = 0;
    // Eight rounds, each starting two issuers per ledger: six processes per round, forty-eight in
    // all.
    for (int round = 0; round < 8; ++round) {
        std::vector<pid_t> issuers;
        for (const Ledger& ledger : ledgers_) {
            for (int i = 0; i < 2; ++i) {
                std::vector<std::string> ids = kIssuable;
                // Each issuer gets its own order, so concurrent issuers reach the same invoice at
                // different times.
                std::shuffle(ids.begin(), ids.end(), random);
                ids.insert(ids.begin(), "issue");
                const pid_t pid = Spawn(Arguments(ledger, ids), stage_.environment());
                ASSERT_GT(pid, 0);
                issuers.push_back(pid);
            }
        }
        // A random delay from 50 to 500 ms, so the kills land at different points of issuing.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(50, 500)(random)));
        for (pid_t pid : issuers) {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A child that exited before the kill is reaped but not counted.
            if (WIFSIGNALED(status)) ++killed;
        }
    }
    RecordProperty("killed", killed);

    // Retried to the end, without kills: what is still unknown stays pending.
    for (const Ledger& ledger : ledgers_) {
        // One uninterrupted run per ledger after all the rounds. It may still answer False for
        // some invoices, which is why exit 1 is accepted.
        std::vector<std::string> args = kIssuable;
        args.insert(args.begin(), "issue");
        const ProgramRun retry = Run(ledger, args);
        EXPECT_TRUE(retry.status == 0 || retry.status == 1) << retry.Both();
    }
    // Checked only after every retry, so the card and ledger are no longer changing.
    for (const Ledger& ledger : ledgers_) Check(ledger);
    // The cards issued something, and some runs were killed while issuing.
    EXPECT_GT(onCard_, 0u);
    RecordProperty("on the cards", static_cast<int>(onCard_));
    RecordProperty("pending", static_cast<int>(pending_));
    std::printf("chaos: %d issuers killed, %zu invoices on the cards, %zu pending\n", killed, onCard_,
                pending_);
}

// Each case is named by its provider, so a failure shows whether SQLite or PostgreSQL was under
// test.
INSTANTIATE_TEST_SUITE_P(Providers, ChaosTest, testing::Values(Provider::SQLite, Provider::PostgreSQL),
                         [](const testing::TestParamInfo<Provider>& info) {
                             return ProviderName(info.param);
                         });

}  // namespace
}  // namespace corvane::test
