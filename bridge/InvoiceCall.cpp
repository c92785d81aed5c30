/*
 * Runs one call inside a transaction on the caller's connection and turns every failure into an
 * answer. inTransaction_ records whether a transaction of the call's own is open; Commit, RollBack
 * and HandleFailure keep it current, so the handler rolls back only that one.
 */
#include "InvoiceCall.h"

#include "AutomationError.h"
#include "BstrText.h"
#include "Trace.h"

namespace bridge {

InvoiceCall::InvoiceCall(_Connection* connection, BSTR* errMsg, VARIANT_BOOL* result,
                         RollbackFailure rollbackFailure)
    : connection_(connection), errMsg_(errMsg), result_(result), rollbackFailure_(rollbackFailure) {}

HRESULT InvoiceCall::Run(const std::function<bool(BSTR* errMsg)>& checkTaxCard,
                         const std::function<void()>& body) {
    *result_ = VARIANT_TRUE;
    try {
        // A failing BeginTrans leaves inTransaction_ False, so the handler never rolls back a
        // transaction that is not the call's.
        Connection().BeginTrans();
        inTransaction_ = true;
        if (!checkTaxCard(errMsg_)) {
            SetResult(false);
            RollBack();
            return S_OK;
        }
        body();
        return S_OK;
    } catch (...) {
        return HandleFailure();
    }
}

HRESULT InvoiceCall::HandleFailure() {
    // Inside the catch block of Run: the failure being handled is current.
    try {
        // Taken while the failure is still current, before the rollback below can throw one of its
        // own.
        const _bstr_t description = DescribeCurrentFailure();
        Trace(u"unexpected failure: ", View(description));
        try {
            if (inTransaction_) {
                inTransaction_ = false;
                Connection().RollbackTrans();
            } else if (rollbackFailure_ == RollbackFailure::FailsTheCall) {
                throw;  // no transaction of ours: the failure to begin one ends the call
            }
        } catch (const _com_error& error) {
            // Under Ignored, a failed rollback falls through to the False answer below.
            if (rollbackFailure_ == RollbackFailure::FailsTheCall) return ReportFailure(error);
        }
        SetResult(false);
        AppendText(errMsg_, View(description));
        return S_OK;
    } catch (const _com_error& error) {
        return ReportFailure(error);
    } catch (...) {
        return E_OUTOFMEMORY;  // the description could not even be copied
    }
}

_Connection& InvoiceCall::Connection() { return *connection_; }

void InvoiceCall::SetMessage(std::u16string_view message) { SetText(errMsg_, message); }

void InvoiceCall::SetResult(bool success) { *result_ = success ? VARIANT_TRUE : VARIANT_FALSE; }

void InvoiceCall::Commit() {
    // A commit that fails leaves the transaction to the failure handler.
    Connection().CommitTrans();
    // Cleared only after success, so the handler rolls back a transaction whose commit failed.
    inTransaction_ = false;
}

void InvoiceCall::RollBack() {
    // Cleared first, so a rethrown rollback failure reaches HandleFailure with no transaction open
    // and is reported, not rolled back again.
    inTransaction_ = false;
    try {
        Connection().RollbackTrans();
    } catch (const _com_error&) {
        if (rollbackFailure_ == RollbackFailure::FailsTheCall) throw;
    }
}

void InvoiceCall::FailureExit() {
    SetResult(false);
    RollBack();
}

}  // namespace bridge
