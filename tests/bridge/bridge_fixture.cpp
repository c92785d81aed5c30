/*
 * Sets up and tears down each bridge test and records the database traffic. SetUp points both
 * registries at scratch files, starts an apartment and registers the ADO layer and one bridge
 * edition. It then prepares the ledger and connection, creates the bridge, assigns the recording
 * control and sets the seller's data. TearDown releases everything in reverse order and checks
 * that both servers can unload. Outcome calls pass the connection, id and message by pointer and
 * read them back.
 */
#include "bridge_fixture.h"

#include <cstdlib>

#include <corvane/hresult.h>

#include "test_env.h"

namespace corvane::test {
namespace {

// Query and Execute carry a colon because the statement text follows them; the transaction
// commands have none.
const char* KindName(ado::StatementKind kind) {
    switch (kind) {
        case ado::StatementKind::Query:
            return "Query:";
        case ado::StatementKind::Execute:
            return "Execute:";
        case ado::StatementKind::BeginTrans:
            return "BeginTrans";
        case ado::StatementKind::CommitTrans:
            return "CommitTrans";
        case ado::StatementKind::RollbackTrans:
            return "RollbackTrans";
    }
    return "?";
}

}  // namespace

StatementRecorder::StatementRecorder()
    : hook_([this](ado::StatementKind kind, std::string_view text) {
          log_.push_back(KindName(kind) + std::string(text));
          // Each statement is logged before the failure check, so the failing one still appears.
          // seen_ counts only statements of failKind_, and a failAt_ of 0 never matches.
          if (kind == failKind_ && ++seen_ == failAt_) throw _com_error(E_FAIL);
      }) {}

std::string DescriptionOf(HRESULT hr) { return HResultDescription(hr); }

BridgeTest::BridgeTest() : scratch_("bridge"), ledger_(std::get<1>(GetParam())) {}

void BridgeTest::SetUp() {
    ::setenv("CORVANE_REGISTRY", scratch_.File("registry").c_str(), 1);
    ::setenv("CORVANE_USER_REGISTRY", scratch_.File("user-registry").c_str(), 1);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // Set right after CoInitializeEx so that TearDown uninitializes only a started apartment.
    comReady_ = true;
    ASSERT_EQ(ServerModule(AdoModulePath()).Register(), S_OK);
    ASSERT_EQ(ServerModule(BridgeModulePath(edition())).Register(), S_OK);
    CORVANE_REQUIRE_DATABASE(ledger_.Database());

    ledger_.CreateSchema();
    ledger_.AddCustomer();
    cn_ = ledger_.Connect();

    ASSERT_EQ(bridge_.CreateInstance(u"K470Corvane.clsCorvane"), S_OK);
    taxCard_ = RecordingTaxCard::Create(&control_);
    ASSERT_EQ(bridge_->putref_m_ObjTaxCardX(taxCard_), S_OK);
    _bstr_t bank(u"建设银行北京分行 11001234567890"), address(u"北京市海淀区中关村大街1号 010-62001234"),
        message;
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(bridge_->SetDWInfor(&bank.GetBSTR(), &address.GetBSTR(), &message.GetBSTR(), &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
}

void BridgeTest::TearDown() {
    // References are dropped before the ledger closes and before the counts are checked; the
    // control should then hold only taxCard_'s reference.
    bridge_ = nullptr;
    cn_ = nullptr;
    ledger_.Close();
    if (control_) {
        EXPECT_EQ(control_->References(), 1u) << "the bridge kept a reference to the control";
    }
    taxCard_ = nullptr;
    if (!comReady_) return;
    EXPECT_EQ(ServerModule(BridgeModulePath(edition())).CanUnloadNow(), S_OK) << "a bridge object is alive";
    EXPECT_EQ(ServerModule(AdoModulePath()).CanUnloadNow(), S_OK) << "an ADO object is alive";
    CoUninitialize();
}

Outcome BridgeTest::Call(HRESULT (STDMETHODCALLTYPE _clsCorvane::*method)(_Connection**, LONG*, BSTR*,
                                                                          VARIANT_BOOL*),
                         _Connection* connection, LONG sbvid, const std::u16string& errMsg) {
    // message carries errMsg in and the bridge's text back out.
    _bstr_t message(errMsg.c_str());
    Outcome outcome;
    outcome.hr =
        (bridge_.GetInterfacePtr()->*method)(&connection, &sbvid, &message.GetBSTR(), &outcome.result);
    outcome.errMsg = message.utf8();
    return outcome;
}

Outcome BridgeTest::SaveBill(LONG sbvid, const std::u16string& errMsg) {
    return Call(&_clsCorvane::SaveBill, cn_, sbvid, errMsg);
}

Outcome BridgeTest::InvalidBill(LONG sbvid, const std::u16string& errMsg) {
    return Call(&_clsCorvane::InvalidBill, cn_, sbvid, errMsg);
}

}  // namespace corvane::test
