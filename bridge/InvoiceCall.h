// The frame that SaveBill and InvalidBill share: the result preset to True, a
// transaction begun on the caller's connection before anything else, the
// tax-card check, the body, and one failure handler for the whole call.
//
// The failure handler rolls the transaction back, answers False and appends
// the failure's description to errMsg directly after whatever it holds. Each
// method says what a failing rollback does to it: issuing passes over it,
// voiding ends as a failed call carrying the rollback's automation error.
//
// The transaction the handler rolls back is only ever the call's own: when
// BeginTrans itself failed (the connection is closed, or the caller has a
// transaction of its own running), the caller's transaction is left alone.
// Voiding then still ends as a failed call, with the error of BeginTrans.
#pragma once

#include <functional>
#include <string_view>

#include <adodb.h>

namespace bridge {

enum class RollbackFailure {
    Ignored,       // issuing: the rollback's own failure is passed over
    FailsTheCall,  // voiding: it ends the call as a failed call
};

class InvoiceCall {
public:
    InvoiceCall(_Connection* connection, BSTR* errMsg, VARIANT_BOOL* result, RollbackFailure rollbackFailure);
    InvoiceCall(const InvoiceCall&) = delete;
    InvoiceCall& operator=(const InvoiceCall&) = delete;

    // Runs the frame around body. checkTaxCard answers False (having set its
    // message) when there is no control: the transaction is rolled back and the
    // call answers False. Answers the HRESULT of the call.
    HRESULT Run(const std::function<bool(BSTR* errMsg)>& checkTaxCard, const std::function<void()>& body);

    // The caller's connection; E_POINTER when the caller passed none.
    _Connection& Connection();

    void SetMessage(std::u16string_view message);
    void SetResult(bool success);

    // Ends the transaction: committed, or rolled back as the method's
    // RollbackFailure says.
    void Commit();
    void RollBack();

    // An answer that fails the call's purpose: False, transaction rolled back.
    // errMsg keeps what the call has put into it.
    void FailureExit();

private:
    HRESULT HandleFailure();

    _ConnectionPtr connection_;
    BSTR* errMsg_;
    VARIANT_BOOL* result_;
    RollbackFailure rollbackFailure_;
    bool inTransaction_ = false;
};

}  // namespace bridge
