// What the bridge's tests share: a private registry with the ADO layer and
// one edition of the bridge registered in it, a COM apartment, a ledger
// database on one provider, the bridge created by its ProgID with the
// recording tax-card control assigned and the seller's data set, and, when the
// test ends, every object released (the bridge's and the ADO layer's servers
// can unload, the control holds only the test's own reference).
#pragma once

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <corvane/ado_statement_hook.h>
#include <gtest/gtest.h>

#include "K470Corvane.h"
#include "bridge_module.h"
#include "ledger_db.h"
#include "recording_tax_card.h"
#include "scratch_dir.h"

namespace corvane::test {

// The answer of one SaveBill or InvalidBill call.
struct Outcome {
    HRESULT hr = E_FAIL;
    VARIANT_BOOL result = 0;
    std::string errMsg;  // UTF-8
};

// The statements and transaction commands that reached the database, and a
// way to make one of them fail.
class StatementRecorder {
public:
    StatementRecorder();
    // The n-th (from 1) statement of this kind fails with an automation error.
    void FailOn(ado::StatementKind kind, int occurrence = 1) { failKind_ = kind, failAt_ = occurrence; }
    // "BeginTrans", "Query:<text>", "Execute:<text>", "CommitTrans", "RollbackTrans".
    const std::vector<std::string>& Log() const { return log_; }

private:
    std::vector<std::string> log_;
    ado::StatementKind failKind_ = ado::StatementKind::Query;
    int failAt_ = 0;
    int seen_ = 0;
    ado::ScopedStatementHook hook_;
};

class BridgeTest : public testing::TestWithParam<std::tuple<Edition, Provider>> {
protected:
    BridgeTest();
    void SetUp() override;
    void TearDown() override;

    Edition edition() const { return std::get<0>(GetParam()); }
    Provider provider() const { return std::get<1>(GetParam()); }

    Outcome SaveBill(LONG sbvid, const std::u16string& errMsg = u"");
    Outcome InvalidBill(LONG sbvid, const std::u16string& errMsg = u"");
    // A call on another connection than the application's, for instance a closed one.
    Outcome Call(HRESULT (STDMETHODCALLTYPE _clsCorvane::*method)(_Connection**, LONG*, BSTR*, VARIANT_BOOL*),
                 _Connection* connection, LONG sbvid, const std::u16string& errMsg);

    ScratchDir scratch_;
    LedgerDb ledger_;
    _ConnectionPtr cn_;
    _clsCorvanePtr bridge_;
    IDispatchPtr taxCard_;
    RecordingTaxCard* control_ = nullptr;

private:
    bool comReady_ = false;
};

// The description an automation error of hr carries when nothing more is known.
std::string DescriptionOf(HRESULT hr);

// Every combination of edition and provider, named for the test list.
#define CORVANE_BRIDGE_INSTANTIATE(Suite, editions)                                       \
    INSTANTIATE_TEST_SUITE_P(                                                             \
        , Suite,                                                                          \
        testing::Combine(editions, testing::Values(corvane::test::Provider::SQLite,       \
                                                   corvane::test::Provider::PostgreSQL)), \
        [](const auto& info) {                                                            \
            return corvane::test::EditionName(std::get<0>(info.param)) +                  \
                   corvane::test::ProviderName(std::get<1>(info.param));                  \
        })

#define CORVANE_BOTH_EDITIONS \
    testing::Values(corvane::test::Edition::Current, corvane::test::Edition::Earlier)

}  // namespace corvane::test
