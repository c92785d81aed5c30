// An invoice reaches the tax card at most once, whatever fails or dies on the
// way: an intent is recorded before the card is asked, its answer before the
// write-back, and the record goes once the ledger has committed. A call that
// finds a record never asks the card again.
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "IssueRecords.h"
#include "bridge_fixture.h"

namespace corvane::test {
namespace {

using ado::StatementKind;
using bridge::CardValue;
using bridge::IssueRecord;
using Records = std::vector<std::pair<std::string, IssueRecord>>;

const InvoiceMarks kUnissued{"SBV-0001", std::nullopt};
const InvoiceMarks kIssued{"00012345", "1100041140"};
const IssueRecord kIntent{false, "SBV-0001", {}, {}};
const IssueRecord kAnswer{
    true, "SBV-0001", {CardValue::Kind::Text, "12345"}, {CardValue::Kind::Text, "1100041140"}};
const std::string kUnknown =
    "此发票上次保存到金税的结果未知（金税卡上可能已经开具），请在金税卡上核对后处理，未再次保存到金税";

class PendingIssueTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ledger_.AddStandardInvoice(1001, {{"cSBVCode", "SBV-0001"}});
    }

    // The records of the test's ledger, as the bridge keeps them.
    Records RecordsNow() const {
        std::vector<bridge::IssueRecords::Entry> entries;
        EXPECT_EQ(bridge::IssueRecords(ledger_.Database().ConnectionString()).All(&entries), ERROR_SUCCESS);
        Records records;
        for (const auto& entry : entries) {
            EXPECT_TRUE(entry.record) << entry.text;
            if (entry.record) records.emplace_back(entry.id, *entry.record);
        }
        return records;
    }

    // From now on the user's registry can be read but not written, as when
    // the process that writes it has died: its lock file is a directory.
    void FreezeTheRecords(bool frozen) {
        const std::string lock = scratch_.File("user-registry.lock");
        std::filesystem::remove_all(lock);
        if (frozen) std::filesystem::create_directory(lock);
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

    // The retry on a fresh connection (cn_, unless another names the same
    // ledger): the card is not asked again, the ledger gets the recorded number.
    void ExpectTheRetryWritesTheAnswerBack(const std::string& fault, _ConnectionPtr connection = nullptr) {
        EXPECT_EQ(RecordsNow(), (Records{{"1001", kAnswer}})) << fault;
        control_->ClearLog();
        cn_ = connection ? connection : ledger_.Connect();
        const Outcome retry = SaveBill(1001);
        EXPECT_EQ(retry.result, VARIANT_TRUE) << fault << ": " << retry.errMsg;
        EXPECT_EQ(retry.errMsg, "金税:开票成功") << fault;
        EXPECT_TRUE(control_->Log().empty()) << fault << ": the card was asked again";
        EXPECT_EQ(ledger_.Marks(1001), kIssued) << fault;
        EXPECT_TRUE(RecordsNow().empty()) << fault;
    }
};

// Without a record the card is never asked: the call fails first, saying why.
TEST_P(PendingIssueTest, AnUnwritableRecordFailsBeforeTheCard) {
    FreezeTheRecords(true);
    const Outcome outcome = SaveBill(1001, u"调用前");
    EXPECT_EQ(outcome.result, VARIANT_FALSE);
    EXPECT_EQ(outcome.errMsg.rfind("无法写入开票记录（The registry file could not be read or written: " +
                                       scratch_.File("user-registry") + "），未保存到金税",
                                   0),
              0u)
        << outcome.errMsg;
    EXPECT_EQ(std::count(control_->Log().begin(), control_->Log().end(), "Invoice()"), 0);
    EXPECT_EQ(ledger_.Marks(1001), kUnissued);
    EXPECT_TRUE(RecordsNow().empty());

    FreezeTheRecords(false);
    cn_ = ledger_.Connect();
    EXPECT_EQ(SaveBill(1001).result, VARIANT_TRUE);
    EXPECT_EQ(ledger_.Marks(1001), kIssued);
}

// The card was asked and its answer is lost: the intent stays, the retry asks
// nobody and says the outcome is unknown; once the ledger holds the number
// (settled by hand), the record goes.
TEST_P(PendingIssueTest, ALostAnswerIsUnknownUntilSettled) {
    struct Fault {
        const char* name;
        std::function<void(RecordingTaxCard&)> arm;
        int failingExecute;  // the n-th Execute fails too (0: none)
    };
    const std::vector<Fault> faults = {
        {"Invoice fails", [](RecordingTaxCard& card) { card.FailOn("Invoice"); }, 0},
        {"RetCode unreadable", [](RecordingTaxCard& card) { card.FailOn("RetCode"); }, 0},
        {"InfoNumber unreadable", [](RecordingTaxCard& card) { card.FailOn("InfoNumber"); }, 0},
        // The process dies once the card has answered: nothing it does after
        // that lasts, neither the record of the answer nor the write-back.
        {"killed after the answer",
         [this](RecordingTaxCard& card) { card.OnCall("InfoNumber", [this] { FreezeTheRecords(true); }); },
         2},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        taxCard_ = RecordingTaxCard::Create(&control_);
        ASSERT_EQ(bridge_->putref_m_ObjTaxCardX(taxCard_), S_OK);
        fault.arm(*control_);
        Outcome first;
        {
            StatementRecorder statements;
            if (fault.failingExecute) statements.FailOn(StatementKind::Execute, fault.failingExecute);
            first = SaveBill(1001);
        }
        FreezeTheRecords(false);
        EXPECT_EQ(first.result, VARIANT_FALSE);
        EXPECT_EQ(RecordsNow(), (Records{{"1001", kIntent}}));

        taxCard_ = RecordingTaxCard::Create(&control_);
        ASSERT_EQ(bridge_->putref_m_ObjTaxCardX(taxCard_), S_OK);
        cn_ = ledger_.Connect();
        const Outcome retry = SaveBill(1001);
        EXPECT_EQ(retry.result, VARIANT_FALSE);
        EXPECT_EQ(retry.errMsg, kUnknown);
        EXPECT_TRUE(control_->Log().empty()) << "the card was asked again";
        EXPECT_EQ(ledger_.Marks(1001), kUnissued);

        // Found on the card and written into the ledger by hand.
        ledger_.Run(
            "update salebillvouch set cSBVCode = '00012345', cInfoTypeCode = '1100041140' where "
            "SBVID = 1001");
        const Outcome settled = SaveBill(1001);
        EXPECT_EQ(settled.result, VARIANT_FALSE);
        EXPECT_EQ(settled.errMsg.rfind("找不到需要保存的发票", 0), 0u) << settled.errMsg;
        EXPECT_TRUE(RecordsNow().empty());
        EXPECT_TRUE(control_->Log().empty());
        ledger_.Run(
            "update salebillvouch set cSBVCode = 'SBV-0001', cInfoTypeCode = NULL where SBVID = 1001");
    }
}

TEST_P(PendingIssueTest, TheLedgerRefusingTheWriteBack) {
    RefuseTheWriteBack(true);
    const Outcome first = SaveBill(1001);
    EXPECT_EQ(first.result, VARIANT_FALSE);
    EXPECT_EQ(first.errMsg.rfind("金税:开票成功", 0), 0u) << first.errMsg;
    EXPECT_NE(first.errMsg.find("the ledger refuses the write"), std::string::npos) << first.errMsg;
    EXPECT_EQ(ledger_.Marks(1001), kUnissued);
    RefuseTheWriteBack(false);
    ExpectTheRetryWritesTheAnswerBack("write refused");
}

TEST_P(PendingIssueTest, TheCommitFailing) {
    {
        StatementRecorder statements;
        statements.FailOn(StatementKind::CommitTrans);
        EXPECT_EQ(SaveBill(1001).result, VARIANT_FALSE);
    }
    ExpectTheRetryWritesTheAnswerBack("commit failed");
}

TEST_P(PendingIssueTest, TheConnectionDroppedBeforeTheWriteBack) {
    if (provider() != Provider::PostgreSQL) GTEST_SKIP() << "an embedded database has no connection to lose";
    _RecordsetPtr pid = cn_->Execute("select pg_backend_pid() as pid", nullptr, adCmdText);
    const std::string backend = _bstr_t(pid->GetFields()->GetItem("pid")->GetValue()).utf8();
    pid = nullptr;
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
        EXPECT_EQ(SaveBill(1001).result, VARIANT_FALSE);
        EXPECT_TRUE(ended);
    }
    ExpectTheRetryWritesTheAnswerBack("connection dropped");
}

// Dying between the commit and the record's removal: the next call finds the
// number in the ledger and removes the record, asking nobody.
TEST_P(PendingIssueTest, ARecordLeftAfterTheCommitIsRemovedByTheNextCall) {
    {
        ado::ScopedStatementHook freeze([this](StatementKind kind, std::string_view) {
            if (kind == StatementKind::CommitTrans) FreezeTheRecords(true);
        });
        EXPECT_EQ(SaveBill(1001).result, VARIANT_TRUE);
    }
    FreezeTheRecords(false);
    EXPECT_EQ(RecordsNow(), (Records{{"1001", kAnswer}}));
    control_->ClearLog();
    const Outcome again = SaveBill(1001);
    EXPECT_EQ(again.errMsg.rfind("找不到需要保存的发票", 0), 0u) << again.errMsg;
    EXPECT_TRUE(control_->Log().empty());
    EXPECT_TRUE(RecordsNow().empty());
    EXPECT_EQ(ledger_.Marks(1001), kIssued);
}

// The card issued, but answered what the ledger cannot take: the answer is
// kept as it came, and the retry reports it instead of issuing again.
TEST_P(PendingIssueTest, AnAnswerTheLedgerCannotTakeIsKept) {
    struct Case {
        _variant_t number, typeCode;
        CardValue recordedNumber, recordedTypeCode;
        std::string failure, shown;
    };
    _variant_t null;
    null.vt = VT_NULL;
    const std::vector<Case> cases = {
        {_variant_t(123456789L),
         _variant_t(u"1100041140"),
         {CardValue::Kind::Text, "123456789"},
         {CardValue::Kind::Text, "1100041140"},
         "The tax card's invoice number 123456789 is not a number of at most eight digits",
         "号码123456789，类别代码1100041140"},
        {_variant_t(12345L),
         null,
         {CardValue::Kind::Text, "12345"},
         {CardValue::Kind::Null, {}},
         "Invalid use of Null: InfoTypeCode",
         "号码12345，类别代码Null"},
        {_variant_t(12345L),
         _variant_t(u""),
         {CardValue::Kind::Text, "12345"},
         {CardValue::Kind::Text, ""},
         "The tax card answered an empty invoice type code",
         "号码12345，类别代码"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        control_->SetInfoNumber(c.number);
        control_->SetInfoTypeCode(c.typeCode);
        const Outcome first = SaveBill(1001);
        EXPECT_EQ(first.result, VARIANT_FALSE);
        EXPECT_EQ(first.errMsg, "金税:开票成功" + c.failure);
        EXPECT_EQ(RecordsNow(),
                  (Records{{"1001", IssueRecord{true, "SBV-0001", c.recordedNumber, c.recordedTypeCode}}}));
        control_->ClearLog();
        const Outcome retry = SaveBill(1001);
        EXPECT_EQ(retry.result, VARIANT_FALSE);
        EXPECT_EQ(retry.errMsg,
                  "金税:此发票已开具（" + c.shown + "），但号码或类别代码无法写入单据，未写回，请核对后处理");
        EXPECT_TRUE(control_->Log().empty());
        EXPECT_EQ(ledger_.Marks(1001), kUnissued);
        ASSERT_EQ(bridge::IssueRecords(ledger_.Database().ConnectionString()).Remove(1001), ERROR_SUCCESS);
    }
}

// A card that refuses leaves no record: the next call asks it again.
TEST_P(PendingIssueTest, ARefusalLeavesNoRecord) {
    control_->SetRetCode(_variant_t(static_cast<SHORT>(4005)));
    EXPECT_EQ(SaveBill(1001).result, VARIANT_FALSE);
    EXPECT_TRUE(RecordsNow().empty());
    control_->SetRetCode(_variant_t(static_cast<SHORT>(4011)));
    EXPECT_EQ(SaveBill(1001).result, VARIANT_TRUE);
}

// The same ledger, named another way, finds its records: a SQLite file through
// a linked directory, PostgreSQL keywords in another order and with a
// password, which is stored nowhere. The user's registry stays 0600.
TEST_P(PendingIssueTest, OneLedgerUnderTwoNames) {
    std::string other;
    const std::string named = ledger_.Database().ConnectionString();
    if (provider() == Provider::SQLite) {
        const std::string file = named.substr(named.find("Data Source=") + 12);
        const std::filesystem::path directory = std::filesystem::path(file).parent_path();
        const std::string link = scratch_.File("linked");
        std::filesystem::create_directory_symlink(directory, link);
        other = "Data Source=" + link + "/./" + std::filesystem::path(file).filename().string();
    } else {
        // The keywords in the reverse order, each once (the last of each, as
        // the client library takes it).
        std::map<std::string, std::string> keywords;
        std::istringstream words(named.substr(named.find(';') + 1));
        for (std::string word; words >> word;) keywords[word.substr(0, word.find('='))] = word;
        other = "Provider=PostgreSQL; password=geheim";
        for (auto it = keywords.rbegin(); it != keywords.rend(); ++it) other += " " + it->second;
    }
    RefuseTheWriteBack(true);
    cn_ = nullptr;
    _ConnectionPtr otherConnection;
    ASSERT_EQ(otherConnection.CreateInstance(__uuidof(Connection)), S_OK);
    otherConnection->Open(_bstr_t(other), "", "", adConnectUnspecified);
    cn_ = otherConnection;
    EXPECT_EQ(SaveBill(1001).result, VARIANT_FALSE);
    RefuseTheWriteBack(false);

    const std::string userRegistry = ScratchDir::Read(scratch_.File("user-registry"));
    EXPECT_EQ(userRegistry.find("geheim"), std::string::npos) << userRegistry;
    EXPECT_EQ(std::filesystem::status(scratch_.File("user-registry")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ExpectTheRetryWritesTheAnswerBack(other);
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
    EXPECT_TRUE(RecordsNow().empty());
}

// A recorded answer is written back only into the invoice it was made for.
TEST_P(PendingIssueTest, ARecordIsCheckedAgainstTheLedger) {
    {
        StatementRecorder statements;
        statements.FailOn(StatementKind::CommitTrans);
        ASSERT_EQ(SaveBill(1001).result, VARIANT_FALSE);
    }
    // The invoice's own code changed since: nothing is written, nothing issued.
    ledger_.Run("update salebillvouch set cSBVCode = 'SBV-0002' where SBVID = 1001");
    control_->ClearLog();
    const Outcome outcome = SaveBill(1001);
    EXPECT_EQ(outcome.result, VARIANT_FALSE);
    EXPECT_EQ(outcome.errMsg, "金税:此发票已开具（号码00012345），但单据号已改变，未写回，请核对后处理");
    EXPECT_TRUE(control_->Log().empty());
    EXPECT_EQ(RecordsNow().size(), 1u);
}

CORVANE_BRIDGE_INSTANTIATE(PendingIssueTest, CORVANE_BOTH_EDITIONS);

}  // namespace
}  // namespace corvane::test
