// What sets the two editions apart, and what keeps them interchangeable: the
// earlier edition finds special VAT invoices (type "26") only; either edition
// registered in place of the other serves the same client unchanged.
#include <corvane/olersrc.h>

#include "bridge_fixture.h"

namespace corvane::test {
namespace {

using EarlierEditionTest = BridgeTest;

TEST_P(EarlierEditionTest, AnInvoiceOfAnotherTypeIsNotFound) {
    ledger_.AddStandardInvoice(1001, {{"cvouchtype", "27"}});
    ledger_.AddStandardInvoice(1002, {{"cvouchtype", std::nullopt}});
    ledger_.AddStandardInvoice(1003, {{"cvouchtype", "27"}});
    ledger_.MarkIssuedAndVoided(1003);
    for (LONG id : {1001, 1002}) {
        StatementRecorder statements;
        const Outcome outcome = SaveBill(id);
        EXPECT_EQ(outcome.result, VARIANT_FALSE);
        EXPECT_EQ(outcome.errMsg,
                  "找不到需要保存的发票（可能已经被作废或者已经保存到金税或者不是专用发票），无法保存到金税");
        EXPECT_EQ(statements.Log().back(), "RollbackTrans");
    }
    const Outcome voided = InvalidBill(1003);
    EXPECT_EQ(voided.result, VARIANT_FALSE);
    EXPECT_EQ(voided.errMsg,
              "Belmora软件中找不到需要作废的发票（可能已经被删除或者尚未保存到金税），无法保存到金税");
    EXPECT_TRUE(control_->Log().empty());
}

CORVANE_BRIDGE_INSTANTIATE(EarlierEditionTest, testing::Values(Edition::Earlier));

// The ledger application's issue, as it would be written against either edition.
Outcome IssueAsTheLedgerDoes(_Connection* cn, IDispatch* taxCard, LONG id, RecordingTaxCard* control) {
    _clsCorvanePtr bridge;
    Outcome outcome;
    if ((outcome.hr = bridge.CreateInstance(u"K470Corvane.clsCorvane")) != S_OK) return outcome;
    bridge->putref_m_ObjTaxCardX(taxCard);
    _bstr_t bank(u"建设银行"), address(u"北京"), message;
    VARIANT_BOOL ok = 0;
    bridge->SetDWInfor(&bank.GetBSTR(), &address.GetBSTR(), &message.GetBSTR(), &ok);
    control->ClearLog();
    outcome.hr = bridge->SaveBill(&cn, &id, &message.GetBSTR(), &outcome.result);
    outcome.errMsg = message.utf8();
    return outcome;
}

using InterchangeableEditionsTest = BridgeTest;

TEST_P(InterchangeableEditionsTest, EitherEditionServesTheSameClient) {
    ledger_.AddStandardInvoice(1, {{"cvouchtype", "27"}});
    ledger_.AddStandardInvoice(2, {{"cvouchtype", "27"}});
    ledger_.AddStandardInvoice(3);
    const auto hasKind = [&] {
        return !control_->Log().empty() && control_->Log()[1].rfind("InfoKind=", 0) == 0;
    };

    // The current edition, as registered by the fixture.
    Outcome outcome = IssueAsTheLedgerDoes(cn_, taxCard_, 1, control_);
    EXPECT_EQ(outcome.result, VARIANT_TRUE) << outcome.errMsg;
    EXPECT_TRUE(hasKind());

    // The earlier edition registered in its place: same ProgID, same client.
    ServerModule current(BridgeModulePath(Edition::Current)), earlier(BridgeModulePath(Edition::Earlier));
    ASSERT_EQ(current.Unregister(), S_OK);
    ASSERT_EQ(earlier.Register(), S_OK);
    outcome = IssueAsTheLedgerDoes(cn_, taxCard_, 2, control_);
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_EQ(outcome.result, VARIANT_FALSE);  // type 27: not for the earlier edition
    outcome = IssueAsTheLedgerDoes(cn_, taxCard_, 3, control_);
    EXPECT_EQ(outcome.result, VARIANT_TRUE) << outcome.errMsg;
    EXPECT_FALSE(hasKind());
    EXPECT_EQ(earlier.CanUnloadNow(), S_OK);

    // And back.
    ASSERT_EQ(earlier.Unregister(), S_OK);
    ASSERT_EQ(current.Register(), S_OK);
    outcome = IssueAsTheLedgerDoes(cn_, taxCard_, 2, control_);
    EXPECT_EQ(outcome.result, VARIANT_TRUE) << outcome.errMsg;
    EXPECT_TRUE(hasKind());
}

CORVANE_BRIDGE_INSTANTIATE(InterchangeableEditionsTest, testing::Values(Edition::Current));

TEST(Editions, CarryTheSameTypeLibrary) {
    std::string libraries[2];
    for (Edition edition : {Edition::Current, Edition::Earlier}) {
        BYTE* data = nullptr;
        DWORD size = 0;
        ASSERT_EQ(ReadModuleResource(BridgeModulePath(edition).c_str(), "TYPELIB", 1, &data, &size), S_OK);
        libraries[edition == Edition::Current ? 0 : 1].assign(reinterpret_cast<char*>(data), size);
        CoTaskMemFree(data);
    }
    EXPECT_FALSE(libraries[0].empty());
    EXPECT_EQ(libraries[0], libraries[1]);
}

}  // namespace
}  // namespace corvane::test
