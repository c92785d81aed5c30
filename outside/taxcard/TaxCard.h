// TaxCard, the object behind ITaxCard: it holds one invoice under
// construction, checks and issues it into the book, voids invoices of the
// current month, and answers in RetCode (README.md lists the rules).
//
// Settings, read when the object is made and changeable through properties:
//   DatabasePath  the book; default from CORVANE_TAXCARD_DB (see BookLocation.h)
//   FirstNumber   the lowest number a type code's roll starts from;
//                 default CORVANE_TAXCARD_FIRST_NUMBER, else 1
//   IssueDate     YYYY-MM-DD the card issues and voids on; default
//                 CORVANE_TAXCARD_DATE, else empty: today's date
// and, from the environment only, CORVANE_TAXCARD_SCRIPT: a file of scripted
// answers (AnswerScript.h) taken before the card's own work; and
// CORVANE_TAXCARD_CREATE=1: a missing book
// is made at the first Invoice or CancelInv (otherwise they answer that
// there is none).
#pragma once

#include <corvane/comobject.h>
#include <corvane/typelibdata.h>
#include <corvane/uuid.h>

#include <optional>
#include <string>

#include "AnswerScript.h"
#include "ITaxCard.h"
#include "InvoiceDraft.h"
#include "TaxCardBook.h"

namespace taxcard {

class TaxCard;
CORVANE_UUID(TaxCard, "81F56B76-FC73-46A9-82E7-E76255A854A2")

class TaxCard final : public CoDispatchObject<TaxCard, ITaxCard, kTaxCardInterface> {
public:
    TaxCard();

    STDMETHODIMP InvInfoInit() override;
    STDMETHODIMP put_InfoKind(VARIANT value) override;
    STDMETHODIMP put_InfoClientName(VARIANT value) override;
    STDMETHODIMP put_InfoClientTaxCode(VARIANT value) override;
    STDMETHODIMP put_InfoClientBankAccount(VARIANT value) override;
    STDMETHODIMP put_InfoClientAddressPhone(VARIANT value) override;
    STDMETHODIMP put_InfoTaxRate(VARIANT value) override;
    STDMETHODIMP put_InfoNotes(VARIANT value) override;
    STDMETHODIMP put_InfoInvoicer(VARIANT value) override;
    STDMETHODIMP put_InfoSellerBankAccount(VARIANT value) override;
    STDMETHODIMP put_InfoSellerAddressPhone(VARIANT value) override;
    STDMETHODIMP ClearInvList() override;
    STDMETHODIMP InvListInit() override;
    STDMETHODIMP put_ListGoodsName(VARIANT value) override;
    STDMETHODIMP put_ListTaxItem(VARIANT value) override;
    STDMETHODIMP put_ListStandard(VARIANT value) override;
    STDMETHODIMP put_ListUnit(VARIANT value) override;
    STDMETHODIMP put_ListNumber(VARIANT value) override;
    STDMETHODIMP put_ListPrice(VARIANT value) override;
    STDMETHODIMP put_ListAmount(VARIANT value) override;
    STDMETHODIMP put_ListPriceKind(VARIANT value) override;
    STDMETHODIMP put_ListTaxAmount(VARIANT value) override;
    STDMETHODIMP AddInvList() override;
    STDMETHODIMP Invoice() override;
    STDMETHODIMP CancelInv() override;
    STDMETHODIMP get_RetCode(LONG* value) override;
    STDMETHODIMP get_RetMsg(BSTR* value) override;
    STDMETHODIMP get_InfoNumber(VARIANT* value) override;
    STDMETHODIMP put_InfoNumber(VARIANT value) override;
    STDMETHODIMP get_InfoTypeCode(VARIANT* value) override;
    STDMETHODIMP put_InfoTypeCode(VARIANT value) override;
    STDMETHODIMP get_DatabasePath(BSTR* value) override;
    STDMETHODIMP put_DatabasePath(BSTR value) override;
    STDMETHODIMP get_FirstNumber(LONG* value) override;
    STDMETHODIMP put_FirstNumber(LONG value) override;
    STDMETHODIMP get_IssueDate(BSTR* value) override;
    STDMETHODIMP put_IssueDate(BSTR value) override;

private:
    // The date the card works on now.
    std::string WorkingDate() const;
    // Answers in RetCode and RetMsg, and says so in the trace.
    void Answer(const char* member, long retCode, std::string message);
    // Gives member's next scripted answer, if the script holds one: true when
    // it has answered, in RetCode or as the error in *hr.
    bool AnswerFromScript(const char16_t* member, HRESULT* hr);

    InvoiceDraft draft_;
    DraftLine line_;  // the line between InvListInit and AddInvList

    long retCode_ = 0;
    // What a scripted Invoice answered in place of infoNumber_ and infoTypeCode_.
    std::optional<ScriptedValue> scriptedNumber_;
    std::optional<ScriptedValue> scriptedTypeCode_;
    std::string retMsg_;
    long infoNumber_ = 0;  // issued, or put to name the invoice to void
    std::string infoTypeCode_;

    std::string databasePath_;
    long firstNumber_ = 1;
    std::string issueDate_;  // empty: today
    BookCreation bookCreation_;
    std::string scriptPath_;  // empty: nothing scripted
};

}  // namespace taxcard
