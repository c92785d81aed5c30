// Voiding on the tax card an invoice that the ledger has voided.
//
// Unlike issuing, voiding claims no row: it writes nothing into the ledger, so
// there is no write-back to lose, and two voiders of the same invoice are
// harmless, since the card answers the second with 6002 ("already voided").
// An invoice being issued cannot be found here before its write-back is
// committed, and the ledger application's own mark (cinvalider) waits for the
// issuer's claim on the row.
#include "InvoiceCall.h"
#include "clsCorvane.h"

#include "BstrText.h"
#include "Editions.h"
#include "LedgerStatements.h"
#include "TaxCardPuts.h"
#include "ThisEdition.h"
#include "Trace.h"

using namespace bridge;

STDMETHODIMP clsCorvane::InvalidBill(_Connection** CN, LONG* SBVID, BSTR* errMsg, VARIANT_BOOL* result) {
    if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
    if (!CN || !SBVID || !errMsg || !result) return E_POINTER;
    InvoiceCall call(*CN, errMsg, result, RollbackFailure::FailsTheCall);
    const HRESULT hr =
        call.Run([this](BSTR* message) { return CheckTaxCard(message); }, [&] { VoidInvoice(call, *SBVID); });
    TraceOutcome(u"InvalidBill", *SBVID, hr, *result, *errMsg);
    return hr;
}

void clsCorvane::VoidInvoice(InvoiceCall& call, LONG sbvid) {
    const EditionPolicy& edition = kThisEdition;
    _Connection& cn = call.Connection();

    // The stored number and type code, while the ledger has voided the invoice
    // and the tax card has issued it.
    _RecordsetPtr invoice;
    invoice.CreateInstance(__uuidof(Recordset));
    invoice->Open(_variant_t(MakeBstr(VoidQuery(edition, sbvid))), _variant_t(static_cast<IDispatch*>(&cn)),
                  adOpenForwardOnly, adLockReadOnly, adCmdUnspecified);
    if (invoice->GetEndOfFile()) {
        call.SetResult(false);
        call.SetMessage(message::kVoidNotFound);
        invoice->Close();
        invoice = nullptr;
        call.RollBack();
        return;
    }

    const FieldsPtr fields = invoice->GetFields();
    PutAll(m_ObjTaxCardX, edition.voidPuts, PutSources{fields, nullptr, false, nullptr, nullptr});
    CallTaxCard(m_ObjTaxCardX, u"CancelInv");

    // An answer outside the table voids nothing the bridge can vouch for.
    const auto answer = ReadAnswer(m_ObjTaxCardX, kVoidAnswers);
    call.SetResult(answer && answer->success);
    call.SetMessage(answer ? answer->message : message::kUnknownAnswer);

    // Committed whatever the control answered.
    call.Commit();
    invoice->Close();
}
