// InvalidBill, the same cases on both editions and both providers.
#include "bridge_fixture.h"

#include <corvane/adoerror.h>

namespace corvane::test {
namespace {

using ado::StatementKind;

const std::string kNotFound =
    "Belmora软件中找不到需要作废的发票（可能已经被删除或者尚未保存到金税），无法保存到金税";

class InvalidBillFixture : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ledger_.AddStandardInvoice(1001);
        ledger_.MarkIssuedAndVoided(1001);
        control_->SetRetCode(SHORT(6011));
    }

    // The control's log of a void of invoice 1001 as issued.
    std::vector<std::string> VoidLog(const std::string& number = "R8:12345",
                                     const std::string& kind = "I2:0") {
        std::vector<std::string> log = {"InfoNumber=" + number, "InfoTypeCode=DISPATCH:1100041140"};
        if (edition() == Edition::Current) log.push_back("InfoKind=" + kind);
        log.insert(log.end(), {"CancelInv()", "RetCode?"});
        return log;
    }
};
using InvalidBillCase = InvalidBillFixture;

TEST_P(InvalidBillCase, VoidsTheIssuedInvoiceAndChangesNothingInTheLedger) {
    StatementRecorder statements;
    const Outcome outcome = InvalidBill(1001, u"调用前");
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_EQ(outcome.result, VARIANT_TRUE);
    EXPECT_EQ(outcome.errMsg, "金税:作废成功!");
    EXPECT_EQ(control_->Log(), VoidLog());
    const std::string query =
        edition() == Edition::Current
            ? "Query:select cvouchtype,csbvcode,isnull(cInfoTypeCode,'') as InfoTypeCode  from salebillvouch "
              "where sbvid=1001  and isnull(cinvalider,'') <> '' and isnull(cInfoTypeCode,'')<>''"
            : "Query:select csbvcode,isnull(cInfoTypeCode,'') as InfoTypeCode  from salebillvouch where "
              "sbvid=1001 and cvouchtype='26' and isnull(cinvalider,'') <> '' and "
              "isnull(cInfoTypeCode,'')<>''";
    EXPECT_EQ(statements.Log(), (std::vector<std::string>{"BeginTrans", query, "CommitTrans"}));
    EXPECT_EQ(ledger_.Marks(1001), (InvoiceMarks{"00012345", "1100041140"}));

    // The row stays selectable: a second void asks the control again.
    control_->ClearLog();
    control_->SetRetCode(SHORT(6002));
    const Outcome again = InvalidBill(1001);
    EXPECT_EQ(again.result, VARIANT_FALSE);
    EXPECT_EQ(again.errMsg, "金税:该发票已经作废!");
    EXPECT_EQ(control_->Log(), VoidLog());
}

TEST_P(InvalidBillCase, EveryAnswerIsCommitted) {
    const struct {
        _variant_t code;
        VARIANT_BOOL result;
        std::string errMsg;
    } cases[] = {
        {SHORT(6001), VARIANT_FALSE, "金税:当月发票库中未找到该发票!"},
        {SHORT(6002), VARIANT_FALSE, "金税:该发票已经作废!"},
        {LONG(6011), VARIANT_TRUE, "金税:作废成功!"},
        {6012.0, VARIANT_FALSE, "金税:未作废!"},
        {_variant_t(u"6013"), VARIANT_FALSE, "金税:作废失败!"},
        {SHORT(4011), VARIANT_FALSE, "金税:未知错误"},  // outside the table: not a success
        {_variant_t(), VARIANT_FALSE, "金税:未知错误"},
    };
    for (const auto& c : cases) {
        control_->SetRetCode(c.code);
        StatementRecorder statements;
        const Outcome outcome = InvalidBill(1001, u"调用前");
        const std::string code = c.code.vt == VT_EMPTY ? "Empty" : _bstr_t(c.code).utf8();
        EXPECT_EQ(outcome.result, c.result) << code;
        EXPECT_EQ(outcome.errMsg, c.errMsg) << code;
        EXPECT_EQ(statements.Log().back(), "CommitTrans") << code;
    }
}

TEST_P(InvalidBillCase, AnInvoiceNotReadyToVoidIsNotFound) {
    ledger_.AddStandardInvoice(1);  // never issued, not voided
    ledger_.AddStandardInvoice(2, {{"cInfoTypeCode", "1100041140"}, {"cinvalider", ""}});
    ledger_.AddStandardInvoice(3, {{"cInfoTypeCode", "1100041140"}, {"cinvalider", std::nullopt}});
    ledger_.AddStandardInvoice(4, {{"cInfoTypeCode", ""}, {"cinvalider", "张主管"}});
    ledger_.AddStandardInvoice(5, {{"cInfoTypeCode", std::nullopt}, {"cinvalider", "张主管"}});
    for (LONG id : {1, 2, 3, 4, 5, 404}) {
        StatementRecorder statements;
        const Outcome outcome = InvalidBill(id, u"调用前");
        EXPECT_EQ(outcome.hr, S_OK) << id;
        EXPECT_EQ(outcome.result, VARIANT_FALSE) << id;
        EXPECT_EQ(outcome.errMsg, kNotFound) << id;
        EXPECT_EQ(statements.Log().back(), "RollbackTrans") << id;
    }
    EXPECT_TRUE(control_->Log().empty());
}

TEST_P(InvalidBillCase, TheStoredNumberIsReadAsTheNumberItBeginsWith) {
    const struct {
        const char* stored;
        const char* put;
    } cases[] = {
        {"00012345", "R8:12345"}, {"12A", "R8:12"}, {"ABC", "R8:0"}, {"123 45", "R8:12345"}, {"", "R8:0"},
    };
    LONG id = 1;
    for (const auto& c : cases) {
        ledger_.AddStandardInvoice(id);
        ledger_.MarkIssuedAndVoided(id, c.stored);
        control_->ClearLog();
        EXPECT_EQ(InvalidBill(id).result, VARIANT_TRUE) << c.stored;
        EXPECT_EQ(control_->Log().front(), std::string("InfoNumber=") + c.put) << c.stored;
        ++id;
    }

    // A Null number fails before anything reaches the control.
    ledger_.Run("update salebillvouch set cSBVCode = NULL where SBVID = 1001");
    control_->ClearLog();
    StatementRecorder statements;
    const Outcome outcome = InvalidBill(1001, u"调用前");
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_EQ(outcome.result, VARIANT_FALSE);
    EXPECT_EQ(outcome.errMsg, "调用前Invalid use of Null: csbvcode");
    EXPECT_TRUE(control_->Log().empty());
    EXPECT_EQ(statements.Log().back(), "RollbackTrans");
}

// Every control member and every ledger call failing in turn.
TEST_P(InvalidBillCase, AnySingleStepFailingAnswersFalseAndRollsBack) {
    std::vector<std::string> members = {"InfoNumber", "InfoTypeCode", "CancelInv", "RetCode"};
    if (edition() == Edition::Current) members.push_back("InfoKind");
    for (const auto& member : members) {
        RecordingTaxCard* control = nullptr;
        IDispatchPtr failing = RecordingTaxCard::Create(&control);
        control->FailOn(member);
        ASSERT_EQ(bridge_->putref_m_ObjTaxCardX(failing), S_OK);
        StatementRecorder statements;
        const Outcome outcome = InvalidBill(1001, u"调用前");
        EXPECT_EQ(outcome.hr, S_OK) << member;
        EXPECT_EQ(outcome.result, VARIANT_FALSE) << member;
        EXPECT_EQ(outcome.errMsg, "调用前" + RecordingTaxCard::FailureDescription(member)) << member;
        EXPECT_EQ(statements.Log().back(), "RollbackTrans") << member;
        ASSERT_EQ(bridge_->putref_m_ObjTaxCardX(taxCard_), S_OK);
        EXPECT_EQ(control->References(), 1u) << member;
    }
    const struct {
        StatementKind kind;
        std::string before;  // what errMsg holds when the step fails
    } ledgerSteps[] = {{StatementKind::Query, "调用前"}, {StatementKind::CommitTrans, "金税:作废成功!"}};
    for (const auto& step : ledgerSteps) {
        StatementRecorder statements;
        statements.FailOn(step.kind);
        const Outcome outcome = InvalidBill(1001, u"调用前");
        EXPECT_EQ(outcome.hr, S_OK);
        EXPECT_EQ(outcome.result, VARIANT_FALSE);
        EXPECT_EQ(outcome.errMsg, step.before + DescriptionOf(E_FAIL));
        EXPECT_EQ(statements.Log().back(), "RollbackTrans");
    }
}

// The voiding handler's own rollback is not protected: when it fails, the
// call fails with its automation error and errMsg stays as it was.
TEST_P(InvalidBillCase, AFailingRollbackFailsTheCall) {
    control_->FailOn("CancelInv");
    StatementRecorder statements;
    statements.FailOn(StatementKind::RollbackTrans);
    Outcome outcome = InvalidBill(1001, u"调用前");
    EXPECT_EQ(outcome.hr, E_FAIL);
    EXPECT_EQ(outcome.errMsg, "调用前");
    cn_->RollbackTrans();  // the transaction is left to the caller

    // The same failure while issuing is passed over.
    ledger_.AddStandardInvoice(1002);
    control_->FailOn("Invoice");
    StatementRecorder issuing;
    issuing.FailOn(StatementKind::RollbackTrans);
    outcome = SaveBill(1002, u"调用前");
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_EQ(outcome.result, VARIANT_FALSE);
    EXPECT_EQ(outcome.errMsg, "调用前" + RecordingTaxCard::FailureDescription("Invoice"));
    cn_->RollbackTrans();
}

TEST_P(InvalidBillCase, AConnectionThatCannotBeginFailsTheCall) {
    _ConnectionPtr closed = ledger_.Connect();
    closed->Close();
    const Outcome outcome = Call(&_clsCorvane::InvalidBill, closed, 1001, u"调用前");
    EXPECT_EQ(outcome.hr, AdoErrorHResult(adErrObjectClosed));
    EXPECT_EQ(outcome.errMsg, "调用前");
    IErrorInfoPtr info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR description = nullptr;
    info->GetDescription(&description);
    EXPECT_EQ(_bstr_t(description, false).utf8(), "Operation is not allowed when the object is closed.");
    EXPECT_TRUE(control_->Log().empty());
}

CORVANE_BRIDGE_INSTANTIATE(InvalidBillCase, CORVANE_BOTH_EDITIONS);

// The current edition tells the control the invoice kind; the earlier one tells none.
using CurrentEditionVoidTest = InvalidBillFixture;

TEST_P(CurrentEditionVoidTest, TheInvoiceKindFollowsTheVoucherType) {
    const struct {
        std::optional<std::string> type;
        const char* kind;
    } cases[] = {{"27", "I2:2"}, {std::nullopt, "I2:2"}};
    LONG id = 1;
    for (const auto& c : cases) {
        ledger_.AddStandardInvoice(id, {{"cvouchtype", c.type}});
        ledger_.MarkIssuedAndVoided(id);
        control_->ClearLog();
        EXPECT_EQ(InvalidBill(id++).result, VARIANT_TRUE);
        EXPECT_EQ(control_->Log(), VoidLog("R8:12345", c.kind));
    }
}

CORVANE_BRIDGE_INSTANTIATE(CurrentEditionVoidTest, testing::Values(Edition::Current));

}  // namespace
}  // namespace corvane::test
