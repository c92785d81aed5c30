// An invoice the tax card has issued is never issued again: when the
// write-back into the ledger fails after the card's answer, the answer is kept
// in the user's registry and the next SaveBill of the invoice writes it back
// without calling the card.
#include <winreg.h>

#include <string>
#include <vector>

#include "bridge_fixture.h"

namespace corvane::test {
namespace {

using ado::StatementKind;

const InvoiceMarks kUnissued{"SBV-0001", std::nullopt};
const InvoiceMarks kIssued{"00012345", "1100041140"};
constexpr const char* kPendingKey = "Software\\K470Corvane\\PendingIssues";

class PendingIssueTest : public BridgeTest {
protected:
    // The records kept in the registry, of every ledger: "SBVID=record".
    static std::vector<std::string> Records() {
        std::vector<std::string> records;
        HKEY all = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kPendingKey, 0, KEY_READ, &all) != ERROR_SUCCESS) return records;
        char ledger[64];
        for (DWORD i = 0; DWORD size = sizeof ledger; ++i) {
            if (RegEnumKeyExA(all, i, ledger, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            HKEY key = nullptr;
            if (RegOpenKeyExA(all, ledger, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
            char name[64], data[256];
            for (DWORD j = 0;; ++j) {
                DWORD nameSize = sizeof name, dataSize = sizeof data;
                if (RegEnumValueA(key, j, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                                  &dataSize) != ERROR_SUCCESS)
                    break;
                if (std::string(name) != "Ledger") records.push_back(std::string(name) + "=" + data);
            }
            RegCloseKey(key);
        }
        RegCloseKey(all);
        return records;
    }

    void RefuseTheWriteBack(bool refuse) {
        if (provider() == Provider::SQLite) {
            ledger_.Run(refuse
                            ? "create trigger refuse_issue before update of cInfoTypeCode on salebillvouch "
                              "begin select raise(abort, 'the ledger refuses the write'); end"
                            : "drop trigger refuse_issue");
        } else {
            ledger_.Run(refuse
                            ? "create function refuse_issue() returns trigger language plpgsql as $$ begin "
                              "raise exception 'the ledger refuses the write'; end $$; "
                              "create trigger refuse_issue before update of cInfoTypeCode on salebillvouch "
                              "for each row execute function refuse_issue()"
                            : "drop trigger refuse_issue on salebillvouch; drop function refuse_issue()");
        }
    }

    // The call that issued first, then the retry on a fresh connection: the
    // card issues once, the ledger ends up with its number.
    void ExpectTheRetryIssuesNothingNew(const Outcome& first, const std::string& fault) {
        EXPECT_EQ(first.result, VARIANT_FALSE) << fault;
        EXPECT_EQ(first.errMsg.rfind("金税:开票成功", 0), 0u) << fault << ": " << first.errMsg;
        EXPECT_GT(first.errMsg.size(), std::string("金税:开票成功").size()) << fault;
        EXPECT_EQ(ledger_.Marks(1001), kUnissued) << fault;
        EXPECT_EQ(Records(), std::vector<std::string>{"1001=00012345\t1100041140\tSBV-0001"}) << fault;

        control_->ClearLog();
        cn_ = ledger_.Connect();
        const Outcome retry = SaveBill(1001);
        EXPECT_EQ(retry.result, VARIANT_TRUE) << fault << ": " << retry.errMsg;
        EXPECT_EQ(retry.errMsg, "金税:开票成功") << fault;
        EXPECT_TRUE(control_->Log().empty()) << fault << ": the card was called again";
        EXPECT_EQ(ledger_.Marks(1001), kIssued) << fault;
        EXPECT_TRUE(Records().empty()) << fault;
    }

    void SetUp() override {
        BridgeTest::SetUp();
        if (IsSkipped()) return;
        ledger_.AddStandardInvoice(1001, {{"cSBVCode", "SBV-0001"}});
    }
};

TEST_P(PendingIssueTest, TheLedgerRefusingTheWriteBack) {
    RefuseTheWriteBack(true);
    const Outcome first = SaveBill(1001);
    EXPECT_NE(first.errMsg.find("the ledger refuses the write"), std::string::npos) << first.errMsg;
    RefuseTheWriteBack(false);
    ExpectTheRetryIssuesNothingNew(first, "write refused");
}

TEST_P(PendingIssueTest, TheCommitFailing) {
    Outcome first;
    {
        StatementRecorder statements;
        statements.FailOn(StatementKind::CommitTrans);
        first = SaveBill(1001);
    }
    ExpectTheRetryIssuesNothingNew(first, "commit failed");
}

TEST_P(PendingIssueTest, TheConnectionDroppedBeforeTheWriteBack) {
    if (provider() != Provider::PostgreSQL) GTEST_SKIP() << "an embedded database has no connection to lose";
    _RecordsetPtr pid = cn_->Execute("select pg_backend_pid() as pid", nullptr, adCmdText);
    const std::string backend = _bstr_t(pid->GetFields()->GetItem("pid")->GetValue()).utf8();
    pid = nullptr;
    Outcome first;
    {
        // The backend is ended just before the write-back reaches it.
        bool ended = false;
        ado::ScopedStatementHook drop([&](StatementKind kind, std::string_view text) {
            if (ended || kind != StatementKind::Execute ||
                text.rfind("update salebillvouch set cSBVCode='", 0))
                return;
            ended = true;
            ledger_.Run("select pg_terminate_backend(" + backend + ", 10000)");
        });
        first = SaveBill(1001);
        EXPECT_TRUE(ended);
    }
    ExpectTheRetryIssuesNothingNew(first, "connection dropped");
}

// A ledger that cannot be written at all fails at the claim, before the card.
TEST_P(PendingIssueTest, AnUnwritableLedgerFailsBeforeTheCard) {
    if (provider() == Provider::SQLite) {
        ledger_.Run(
            "create trigger refuse_all before update on salebillvouch "
            "begin select raise(abort, 'read-only ledger'); end");
    } else {
        ledger_.Run(
            "create function refuse_all() returns trigger language plpgsql as $$ begin "
            "raise exception 'read-only ledger'; end $$; create trigger refuse_all before update on "
            "salebillvouch for each row execute function refuse_all()");
    }
    const Outcome outcome = SaveBill(1001, u"调用前");
    EXPECT_EQ(outcome.result, VARIANT_FALSE);
    EXPECT_EQ(outcome.errMsg.rfind("调用前", 0), 0u);
    EXPECT_NE(outcome.errMsg.find("read-only ledger"), std::string::npos) << outcome.errMsg;
    EXPECT_TRUE(control_->Log().empty());
    EXPECT_TRUE(Records().empty());
}

// The record answers only for the invoice it was made for; and once the
// write-back is found committed after all, it goes.
TEST_P(PendingIssueTest, ARecordIsCheckedAgainstTheLedger) {
    {
        StatementRecorder statements;
        statements.FailOn(StatementKind::CommitTrans);
        ASSERT_EQ(SaveBill(1001).result, VARIANT_FALSE);
    }
    // The invoice's own code changed since: nothing is written, nothing issued.
    ledger_.Run("update salebillvouch set cSBVCode = 'SBV-0002' where SBVID = 1001");
    control_->ClearLog();
    Outcome outcome = SaveBill(1001);
    EXPECT_EQ(outcome.result, VARIANT_FALSE);
    EXPECT_EQ(outcome.errMsg, "金税:此发票已开具（号码00012345），但单据号已改变，未写回，请核对后处理");
    EXPECT_TRUE(control_->Log().empty());
    EXPECT_EQ(Records().size(), 1u);

    // The ledger holds the card's number already (the commit had succeeded
    // when its answer was lost): the invoice is not found, the record goes.
    ledger_.Run(
        "update salebillvouch set cSBVCode = '00012345', cInfoTypeCode = '1100041140' where SBVID = 1001");
    outcome = SaveBill(1001);
    EXPECT_EQ(outcome.result, VARIANT_FALSE);
    EXPECT_EQ(outcome.errMsg.rfind("找不到需要保存的发票", 0), 0u) << outcome.errMsg;
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(control_->Log().empty());
}

CORVANE_BRIDGE_INSTANTIATE(PendingIssueTest, CORVANE_BOTH_EDITIONS);

}  // namespace
}  // namespace corvane::test
