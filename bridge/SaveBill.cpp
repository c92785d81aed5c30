// Issuing one ledger invoice on the tax card.
#include "InvoiceCall.h"
#include "clsCorvane.h"

#include <string>

#include "AutomationError.h"
#include "BstrText.h"
#include "Editions.h"
#include "LedgerStatements.h"
#include "LedgerText.h"
#include "TaxCardPuts.h"
#include "ThisEdition.h"
#include "Trace.h"

namespace {

using namespace bridge;

// The control's invoice number as the ledger stores it: eight digits. An
// answer without a number (Empty, like Null) is a failure, never the number 0.
std::u16string InvoiceNumberFrom(const _variant_t& infoNumber) {
    if (infoNumber.vt == VT_EMPTY)
        RaiseError(DISP_E_TYPEMISMATCH, u"The tax card answered no invoice number");
    _variant_t number;
    number.ChangeType(VT_R8, &infoNumber);  // Null or non-numeric: type mismatch
    const auto text = LedgerInvoiceNumber(number.dblVal);
    if (!text) {
        RaiseError(DISP_E_OVERFLOW, u"The tax card's invoice number " +
                                        std::u16string(View(_bstr_t(infoNumber))) +
                                        u" is not a number of at most eight digits");
    }
    return *text;
}

// The control's type code as the ledger keeps it: its first ten characters.
std::u16string TypeCodeFrom(const _variant_t& infoTypeCode) {
    const auto text = TextOf(infoTypeCode);
    if (!text) RaiseError(DISP_E_TYPEMISMATCH, u"Invalid use of Null: InfoTypeCode");
    return std::u16string(LedgerTypeCode(*text));
}

}  // namespace

STDMETHODIMP clsCorvane::SaveBill(_Connection** CN, LONG* SBVID, BSTR* errMsg, VARIANT_BOOL* result) {
    if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
    if (!CN || !SBVID || !errMsg || !result) return E_POINTER;
    InvoiceCall call(*CN, errMsg, result, RollbackFailure::Ignored);
    const HRESULT hr = call.Run([this](BSTR* message) { return CheckTaxCard(message); },
                                [&] { IssueInvoice(call, *SBVID); });
    TraceOutcome(u"SaveBill", *SBVID, hr, *result, *errMsg);
    return hr;
}

void clsCorvane::IssueInvoice(InvoiceCall& call, LONG sbvid) {
    const EditionPolicy& edition = kThisEdition;
    _Connection& cn = call.Connection();
    const _variant_t connection(static_cast<IDispatch*>(&cn));

    // The invoice with its customer, while it is ready to issue.
    _RecordsetPtr header;
    header.CreateInstance(__uuidof(Recordset));
    header->PutCursorLocation(adUseServer);
    header->Open(_variant_t(MakeBstr(IssueHeaderStatement(edition, sbvid))), connection, adOpenUnspecified,
                 adLockUnspecified, adCmdUnspecified);
    if (header->GetEndOfFile()) {
        call.SetMessage(message::kIssueNotFound);
        header->Close();
        call.FailureExit();
        return;
    }

    // Its lines.
    _RecordsetPtr lines;
    lines.CreateInstance(__uuidof(Recordset));
    lines->Open(_variant_t(MakeBstr(LinesStatement(sbvid))), connection, adOpenStatic, adLockReadOnly,
                adCmdUnspecified);
    if (lines->GetRecordCount() < 1) {
        call.SetMessage(message::kIssueNoLines);
        lines->Close();
        header->Close();
        call.FailureExit();
        return;
    }

    // The invoice goes to the tax card through the call's own reference.
    IDispatchPtr taxCard = m_ObjTaxCardX;
    const FieldsPtr headerFields = header->GetFields();
    const FieldsPtr lineFields = lines->GetFields();
    const PutSources headerSources{headerFields, lineFields, bSalePrice != VARIANT_FALSE,
                                   m_strBankAccount.GetBSTR(), m_strAddressPhone.GetBSTR()};
    PutSources lineSources = headerSources;
    lineSources.row = lineFields;
    CallTaxCard(taxCard, u"InvInfoInit");
    PutAll(taxCard, edition.headerPuts, headerSources);
    CallTaxCard(taxCard, u"ClearInvList");
    while (!lines->GetEndOfFile()) {
        CallTaxCard(taxCard, u"InvListInit");
        PutAll(taxCard, kLinePuts, lineSources);
        CallTaxCard(taxCard, u"AddInvList");
        lines->MoveNext();
    }
    CallTaxCard(taxCard, u"Invoice");

    const auto answer = ReadAnswer(taxCard, edition.issueAnswers);
    if (answer) {
        call.SetMessage(answer->message);
    } else if (edition.otherIssueAnswer) {
        call.SetMessage(*edition.otherIssueAnswer);
    }
    if (!answer || !answer->success) {
        call.FailureExit();
        return;
    }

    // Issued: the tax card's number and type code go back into the invoice row.
    const std::u16string invoiceNumber = InvoiceNumberFrom(ReadTaxCard(taxCard, u"InfoNumber"));
    const std::u16string typeCode = TypeCodeFrom(ReadTaxCard(taxCard, u"InfoTypeCode"));
    taxCard = nullptr;
    const auto update = UpdateStatement(invoiceNumber, typeCode, sbvid);
    if (!update) RaiseError(DISP_E_TYPEMISMATCH, u"The tax card's invoice type code holds a NUL character");
    cn.Execute(MakeBstr(*update), nullptr, adCmdUnspecified);
    call.Commit();
    header->Close();
    lines->Close();
}
