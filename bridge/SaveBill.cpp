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
#include "IssueRecords.h"
#include "TaxCardPuts.h"
#include "ThisEdition.h"
#include "Trace.h"

namespace {

using namespace bridge;

std::string Utf8(std::u16string_view text) { return MakeBstr(text).utf8(); }
std::u16string Utf16(const std::string& text) { return std::u16string(View(_bstr_t(text))); }

// The number and type code that go back into the invoice row.
struct CardIssue {
    std::u16string number;    // eight digits
    std::u16string typeCode;  // at most ten characters
};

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
// An empty code would leave the invoice looking unissued, ready to be issued
// a second time: it is refused like a Null.
std::u16string TypeCodeFrom(const _variant_t& infoTypeCode) {
    const auto text = TextOf(infoTypeCode);
    if (!text) RaiseError(DISP_E_TYPEMISMATCH, u"Invalid use of Null: InfoTypeCode");
    if (text->empty()) RaiseError(DISP_E_TYPEMISMATCH, u"The tax card answered an empty invoice type code");
    return std::u16string(LedgerTypeCode(*text));
}

// What the card answered in one of its properties, as a record keeps it.
CardValue Recorded(const _variant_t& value) {
    if (value.vt == VT_NULL) return {CardValue::Kind::Null, {}};
    if (value.vt == VT_EMPTY) return {CardValue::Kind::Empty, {}};
    _variant_t text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {CardValue::Kind::Empty, {}};
    return {CardValue::Kind::Text, Utf8(View(text.bstrVal))};
}

_variant_t ValueOf(const CardValue& value) {
    switch (value.kind) {
        case CardValue::Kind::Null: {
            _variant_t null;
            null.vt = VT_NULL;
            return null;
        }
        case CardValue::Kind::Empty:
            return _variant_t();
        case CardValue::Kind::Text:
            break;
    }
    return _variant_t(_bstr_t(value.text));
}

// The recorded answer as the ledger takes it; raises as the live answer
// would when the ledger cannot take it.
CardIssue IssueOf(const IssueRecord& record) {
    return {InvoiceNumberFrom(ValueOf(record.number)), TypeCodeFrom(ValueOf(record.typeCode))};
}

std::u16string Shown(const CardValue& value) {
    switch (value.kind) {
        case CardValue::Kind::Null:
            return u"Null";
        case CardValue::Kind::Empty:
            return u"Empty";
        case CardValue::Kind::Text:
            break;
    }
    return Utf16(value.text);
}

std::u16string IdWide(LONG sbvid) { return IdText(sbvid); }

// The invoice's number and type code into its row, committed.
void WriteBack(InvoiceCall& call, const CardIssue& issue, LONG sbvid) {
    const auto update = UpdateStatement(issue.number, issue.typeCode, sbvid);
    if (!update) RaiseError(DISP_E_TYPEMISMATCH, u"The tax card's invoice type code holds a NUL character");
    call.Connection().Execute(MakeBstr(*update), nullptr, adCmdUnspecified);
    call.Commit();
}

// Removes the invoice's record once the ledger holds what it stood for;
// a record that cannot be removed is traced (the next call finds it again).
void RemoveRecord(const IssueRecords& records, LONG sbvid) {
    const LSTATUS status = records.Remove(sbvid);
    if (status != ERROR_SUCCESS)
        Trace(u"SaveBill " + IdWide(sbvid) + u": the record of its issue cannot be removed: " +
              Utf16(IssueRecords::Reason(status)));
}

// The invoice row as it is, whatever its state.
struct InvoiceState {
    bool found = false;
    std::u16string number, typeCode, voider, vouchType;
    long customers = 0;
};

InvoiceState ReadInvoiceState(InvoiceCall& call, LONG sbvid) {
    _RecordsetPtr row;
    row.CreateInstance(__uuidof(Recordset));
    row->Open(_variant_t(MakeBstr(InvoiceStateQuery(sbvid))),
              _variant_t(static_cast<IDispatch*>(&call.Connection())), adOpenForwardOnly, adLockReadOnly,
              adCmdUnspecified);
    InvoiceState state;
    if (!row->GetEndOfFile()) {
        const FieldsPtr fields = row->GetFields();
        const auto text = [&](const OLECHAR* name) {
            return std::u16string(TrimBlanks(TextOf(fields->GetItem(name)->GetValue()).value_or(u"")));
        };
        state.found = true;
        state.number = text(u"cSBVCode");
        state.typeCode = text(u"cInfoTypeCode");
        state.voider = text(u"cinvalider");
        state.vouchType = text(u"cvouchtype");
        const _variant_t count = fields->GetItem(u"customers")->GetValue();
        _variant_t customers;
        customers.ChangeType(VT_I4, &count);
        state.customers = customers.lVal;
    }
    row->Close();
    return state;
}

// Why the header query did not find the invoice, for the trace.
std::u16string WhyNotFound(const InvoiceState& state, const EditionPolicy& edition) {
    if (!state.found) return u"the ledger has no such invoice";
    if (!state.typeCode.empty()) return u"it is issued already, " + state.typeCode + u" " + state.number;
    if (!state.voider.empty()) return u"it is voided in the ledger by " + state.voider;
    if (state.customers == 0) return u"its customer has no row in Customer";
    if (edition.issueHeaderTail.find(u"'26'") != std::u16string_view::npos && state.vouchType != u"26")
        return u"it is no special VAT invoice (cvouchtype " + state.vouchType + u")";
    return u"the header query did not find it";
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
    // What an earlier call for this invoice recorded, if any: it may have
    // been issued on the card already.
    const IssueRecords records(Utf8(View(cn.GetConnectionString())));
    std::optional<IssueRecord> earlier;
    if (const LSTATUS status = records.Find(sbvid, &earlier); status != ERROR_SUCCESS)
        RaiseError(HRESULT_FROM_WIN32(status),
                   u"The record of issued invoices cannot be read: " + Utf16(IssueRecords::Reason(status)));
    if (header->GetEndOfFile()) {
        const InvoiceState state = ReadInvoiceState(call, sbvid);
        // The ledger holds the number already (a write-back that committed
        // but whose record could not be removed, or an issue settled by hand):
        // the record has done its work.
        if (earlier && !state.typeCode.empty()) {
            bool done = !earlier->answered;
            if (earlier->answered) {
                try {
                    const CardIssue issue = IssueOf(*earlier);
                    done = state.number == issue.number && state.typeCode == issue.typeCode;
                } catch (const _com_error&) {
                    done = false;
                }
            }
            if (done) RemoveRecord(records, sbvid);
        }
        Trace(u"SaveBill " + IdWide(sbvid) + u": not found: " + WhyNotFound(state, edition));
        call.SetMessage(message::kIssueNotFound);
        header->Close();
        call.FailureExit();
        return;
    }

    const FieldsPtr headerFields = header->GetFields();
    const std::u16string ledgerCode = TextOf(headerFields->GetItem(u"cSBVCode")->GetValue()).value_or(u"");
    if (earlier) {
        // The card is never asked twice for one invoice.
        header->Close();
        if (!earlier->answered) {
            Trace(u"SaveBill " + IdWide(sbvid) +
                  u": an earlier issue's outcome is unknown: its intent is on record, the card's answer is "
                  u"not");
            call.SetMessage(message::kIssueOutcomeUnknown);
            call.FailureExit();
            return;
        }
        std::optional<CardIssue> issue;
        try {
            issue = IssueOf(*earlier);
        } catch (const _com_error&) {
            call.SetMessage(std::u16string(message::kIssuedUnusableHead) + u"号码" + Shown(earlier->number) +
                            u"，类别代码" + Shown(earlier->typeCode) +
                            std::u16string(message::kIssuedUnusableTail));
            call.FailureExit();
            return;
        }
        if (Utf16(earlier->ledgerCode) != ledgerCode) {
            call.SetMessage(std::u16string(message::kIssuedEarlierHead) + issue->number +
                            std::u16string(message::kIssuedEarlierTail));
            call.FailureExit();
            return;
        }
        // Issued already: its number goes into the ledger.
        call.SetMessage(kIssueSuccess.message);
        WriteBack(call, *issue, sbvid);
        RemoveRecord(records, sbvid);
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

    // Before the card may issue, the record says it may: without it, a
    // process that dies before the answer is recorded would leave an invoice
    // on the card that the next call issues again.
    IssueRecord record{false, Utf8(ledgerCode), {}, {}};
    if (const LSTATUS status = records.Write(sbvid, record); status != ERROR_SUCCESS) {
        const std::u16string reason = Utf16(IssueRecords::Reason(status));
        Trace(u"SaveBill " + IdWide(sbvid) + u": the intent cannot be recorded, the card is not asked: " +
              reason);
        call.SetMessage(std::u16string(message::kRecordUnwritableHead) + reason +
                        std::u16string(message::kRecordUnwritableTail));
        lines->Close();
        header->Close();
        call.FailureExit();
        return;
    }
    // From here until the answer is recorded the outcome is unknown: a
    // failure leaves the intent on record.
    try {
        CallTaxCard(taxCard, u"Invoice");
    } catch (const _com_error& error) {
        // A control without the member was never asked.
        if (error.Error() == DISP_E_MEMBERNOTFOUND || error.Error() == DISP_E_UNKNOWNNAME)
            RemoveRecord(records, sbvid);
        throw;
    }

    const auto answer = ReadAnswer(taxCard, edition.issueAnswers);
    if (answer) {
        call.SetMessage(answer->message);
    } else if (edition.otherIssueAnswer) {
        call.SetMessage(*edition.otherIssueAnswer);
    }
    if (!answer || !answer->success) {
        // The card did not issue: nothing to remember.
        RemoveRecord(records, sbvid);
        call.FailureExit();
        return;
    }

    // Issued: the card's answer is recorded, as it is, before the write-back,
    // so that a failed write-back is completed by the next call rather than
    // issued again; and the number and type code go back into the invoice row.
    record.answered = true;
    record.number = Recorded(ReadTaxCard(taxCard, u"InfoNumber"));
    record.typeCode = Recorded(ReadTaxCard(taxCard, u"InfoTypeCode"));
    taxCard = nullptr;
    if (const LSTATUS status = records.Write(sbvid, record); status != ERROR_SUCCESS)
        Trace(u"SaveBill " + IdWide(sbvid) + u": the card's answer cannot be recorded: " +
              Utf16(IssueRecords::Reason(status)));
    WriteBack(call, IssueOf(record), sbvid);
    RemoveRecord(records, sbvid);
    header->Close();
    lines->Close();
}
