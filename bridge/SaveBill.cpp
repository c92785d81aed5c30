// Issuing one ledger invoice on the tax card.
#include "InvoiceCall.h"
#include "clsCorvane.h"

#include <string>

#include "AutomationError.h"
#include "BstrText.h"
#include "Editions.h"
#include "LedgerStatements.h"
#include "LedgerText.h"
#include "Messages.h"
#include "PendingIssues.h"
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

// The invoice's number and type code into its row, committed.
void WriteBack(InvoiceCall& call, const CardIssue& issue, LONG sbvid) {
    const auto update = UpdateStatement(issue.number, issue.typeCode, sbvid);
    if (!update) RaiseError(DISP_E_TYPEMISMATCH, u"The tax card's invoice type code holds a NUL character");
    call.Connection().Execute(MakeBstr(*update), nullptr, adCmdUnspecified);
    call.Commit();
}

// A recorded issue whose write-back was committed after all (the commit
// succeeded but its answer was lost): the record is no longer needed.
void ForgetIfWrittenBack(InvoiceCall& call, const PendingIssues& pending, const CardIssue& issue,
                         LONG sbvid) {
    _RecordsetPtr marks;
    marks.CreateInstance(__uuidof(Recordset));
    marks->Open(_variant_t(MakeBstr(MarksQuery(sbvid))),
                _variant_t(static_cast<IDispatch*>(&call.Connection())), adOpenForwardOnly, adLockReadOnly,
                adCmdUnspecified);
    if (marks->GetEndOfFile()) return;
    const FieldsPtr fields = marks->GetFields();
    if (TextOf(fields->GetItem(u"cSBVCode")->GetValue()) == issue.number &&
        TextOf(fields->GetItem(u"cInfoTypeCode")->GetValue()) == issue.typeCode)
        pending.Forget(sbvid);
    marks->Close();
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

    // The invoice row is this call's until it ends: a second issuer of the
    // same invoice waits here, and then no longer finds it ready.
    cn.Execute(MakeBstr(ClaimStatement(sbvid)), nullptr, adCmdUnspecified);

    // The invoice with its customer, while it is ready to issue.
    _RecordsetPtr header;
    header.CreateInstance(__uuidof(Recordset));
    header->PutCursorLocation(adUseServer);
    header->Open(_variant_t(MakeBstr(IssueHeaderStatement(edition, sbvid))), connection, adOpenUnspecified,
                 adLockUnspecified, adCmdUnspecified);
    // What the card answered to an earlier call for this invoice whose
    // write-back failed, if any.
    const PendingIssues pending(View(cn.GetConnectionString()));
    const std::optional<CardIssue> earlier = pending.Find(sbvid);
    if (header->GetEndOfFile()) {
        if (earlier) ForgetIfWrittenBack(call, pending, *earlier, sbvid);
        call.SetMessage(message::kIssueNotFound);
        header->Close();
        call.FailureExit();
        return;
    }

    const FieldsPtr headerFields = header->GetFields();
    const std::u16string ledgerCode = TextOf(headerFields->GetItem(u"cSBVCode")->GetValue()).value_or(u"");
    if (earlier) {
        // Issued already: its number goes into the ledger, the card is not asked again.
        if (earlier->ledgerCode != ledgerCode) {
            call.SetMessage(std::u16string(message::kIssuedEarlierHead) + earlier->number +
                            std::u16string(message::kIssuedEarlierTail));
            header->Close();
            call.FailureExit();
            return;
        }
        call.SetMessage(kIssueSuccess.message);
        WriteBack(call, *earlier, sbvid);
        pending.Forget(sbvid);
        header->Close();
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

    // Issued: the tax card's number and type code go back into the invoice
    // row, recorded first outside the transaction so that a failed write-back
    // is completed by the next call rather than issued again. A record that
    // cannot be written does not hold the write-back up.
    const CardIssue issue{InvoiceNumberFrom(ReadTaxCard(taxCard, u"InfoNumber")),
                          TypeCodeFrom(ReadTaxCard(taxCard, u"InfoTypeCode")), ledgerCode};
    taxCard = nullptr;
    const bool recorded = pending.Record(sbvid, issue);
    WriteBack(call, issue, sbvid);
    if (recorded) pending.Forget(sbvid);
    header->Close();
    lines->Close();
}
