/*
 * Implements the tax card object behind ITaxCard. Its settings come from environment variables at
 * construction and can then be changed through the setting properties. Header puts fill draft_,
 * line puts fill line_, and AddInvList appends a copy of line_ to draft_. Invoice and CancelInv
 * first try a scripted answer. Otherwise they check the draft or the number to void, open the book
 * and record the result. Each outcome lands in retCode_ and retMsg_, and Invoice leaves the new
 * number and type code for the getters and for a later CancelInv.
 */
#include "TaxCard.h"

#include <comdef.h>
#include <windows.h>
#include <corvane/bstrutf8.h>

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "BookLocation.h"
#include "CardClock.h"
#include "InvoiceRules.h"
#include "ReturnCodes.h"
#include "TaxCardBook.h"
#include "VariantValues.h"

namespace taxcard {
namespace {

// Unset, unparsable, partly numeric (such as "12x") or out-of-range text all fall back to
// kFirstNumber; only a whole number within the range is used.
long FirstNumberFromEnvironment() {
    const char* text = std::getenv("CORVANE_TAXCARD_FIRST_NUMBER");
    long value = 0;
    if (text == nullptr) return kFirstNumber;
    const char* end = text + std::char_traits<char>::length(text);
    auto [stop, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && stop == end && value >= kFirstNumber && value <= kLastNumber ? value
                                                                                             : kFirstNumber;
}

bool CreateBookFromEnvironment() {
    const char* text = std::getenv(kCreateBookSetting);
    // Only exactly "1" allows a missing book to be created; any other value, or none, means the
    // book must already exist.
    return text != nullptr && std::string_view(text) == "1";
}

std::string ScriptPathFromEnvironment() {
    const char* text = std::getenv(kScriptSetting);
    return text != nullptr ? text : "";
}

// A scripted InfoNumber: a whole number of up to nine digits as VT_I4, a
// longer one as VT_R8, any other text as VT_BSTR.
HRESULT ScriptedNumberValue(const std::string& text, VARIANT* value) {
    // Worked: "123456789" becomes VT_I4; "1234567890" has ten digits and becomes VT_R8; "-5" or
    // "12.5" is not all digits and stays text. Nine digits always fit the long that stol returns.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (digits && text.size() <= 9) {
        value->vt = VT_I4;
        value->lVal = std::stol(text);
        return S_OK;
    }
    if (digits) {
        value->vt = VT_R8;
        value->dblVal = std::strtod(text.c_str(), nullptr);  // never throws; too many digits: infinity
        return S_OK;
    }
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocStringFromUTF8(text.data(), static_cast<INT>(text.size()));
    return value->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
}

// A scripted answer of InfoNumber or InfoTypeCode.
HRESULT ScriptedValueOut(const ScriptedValue& scripted, bool number, VARIANT* value) {
    VariantInit(value);
    switch (scripted.kind) {
        case ScriptedValue::Kind::kNull:
            value->vt = VT_NULL;
            return S_OK;
        // VariantInit has already left the value VT_EMPTY.
        case ScriptedValue::Kind::kEmpty:
            return S_OK;
        case ScriptedValue::Kind::kText:
            break;
    }
    // Only InfoNumber answers get the number handling; InfoTypeCode text is returned as a BSTR.
    if (number) return ScriptedNumberValue(scripted.text, value);
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocStringFromUTF8(scripted.text.data(), static_cast<INT>(scripted.text.size()));
    return value->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
}

void TraceLine(const std::string& text) { OutputDebugString(("TaxCardX: " + text).c_str()); }

std::string IssueDateFromEnvironment() {
    const char* text = std::getenv("CORVANE_TAXCARD_DATE");
    // A missing or invalid date is dropped, leaving issueDate_ empty so that WorkingDate uses
    // today.
    return text != nullptr && IsCalendarDate(text) ? text : "";
}

// A text put into the invoice: stores it, or leaves the error of the value.
HRESULT PutText(const VARIANT& value, const char16_t* member, std::string* field) {
    return TextValue(value, member, field);
}

HRESULT PutNumber(const VARIANT& value, const char16_t* member, std::optional<Decimal>* field) {
    Decimal number;
    HRESULT hr = NumberValue(value, member, &number);
    // The field changes only on success, so a rejected put keeps the earlier value.
    if (SUCCEEDED(hr)) *field = number;
    return hr;
}

HRESULT PutInteger(const VARIANT& value, const char16_t* member, int* field) {
    long number = 0;
    HRESULT hr = IntegerValue(value, member, &number);
    if (SUCCEEDED(hr)) *field = static_cast<int>(number);
    return hr;
}

HRESULT ReturnText(const std::string& utf8, BSTR* out) {
    if (out == nullptr) return E_POINTER;
    *out = SysAllocStringFromUTF8(utf8.data(), static_cast<INT>(utf8.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

TaxCard::TaxCard()
    : databasePath_(DefaultBookPath()),
      firstNumber_(FirstNumberFromEnvironment()),
      issueDate_(IssueDateFromEnvironment()),
      bookCreation_(CreateBookFromEnvironment() ? BookCreation::kCreateWhenMissing
                                                : BookCreation::kExistingOnly),
      scriptPath_(ScriptPathFromEnvironment()) {}

// Empty means today, read anew on every Invoice and CancelInv.
std::string TaxCard::WorkingDate() const { return issueDate_.empty() ? Today() : issueDate_; }

void TaxCard::Answer(const char* member, long retCode, std::string message) {
    // Overwrites the previous answer. Paths that return an automation error do not come here, so
    // RetCode keeps its earlier value on those paths.
    retCode_ = retCode;
    retMsg_ = std::move(message);
    TraceLine(std::string(member) + " answered RetCode " + std::to_string(retCode) + ": " + retMsg_);
}

bool TaxCard::AnswerFromScript(const char16_t* member, HRESULT* hr) {
    // False means the member runs normally: either no script is set or TakeScriptedAnswer has
    // nothing for this member. True means *hr holds the member's result.
    if (scriptPath_.empty()) return false;
    try {
        const std::string name = _bstr_t(member).utf8();
        ScriptedAnswer answer;
        try {
            if (!TakeScriptedAnswer(scriptPath_, name, &answer)) return false;
        } catch (const ScriptError& error) {
            // An unusable script is reported as an automation error, not as a RetCode answer.
            TraceLine(name + " cannot use its script: " + error.what());
            *hr = MemberError(E_INVALIDARG, member, u"应答脚本无法使用：", _bstr_t(error.what()));
            return true;
        }
        if (answer.isError) {
            // A scripted failure returns the scripted error and description, and leaves RetCode
            // untouched.
            TraceLine(name + " fails as scripted: " + answer.line);
            *hr = SetErrorInfoText(answer.error, u"TaxCardX.TaxCard", _bstr_t(answer.description));
            return true;
        }
        // Only Invoice keeps the scripted InfoNumber and InfoTypeCode; a scripted CancelInv sets
        // only RetCode and RetMsg.
        if (name == "Invoice") {
            scriptedNumber_ = answer.infoNumber;
            scriptedTypeCode_ = answer.infoTypeCode;
        }
        Answer(name.c_str(), answer.retCode, "应答脚本：" + answer.line);
        *hr = S_OK;
    } catch (...) {
        *hr = MemberError(E_OUTOFMEMORY, member, u"内存不足");
    }
    return true;
}

// --- the invoice under construction ------------------------------------------------

// A new invoice: the header and the line list start empty.
STDMETHODIMP TaxCard::InvInfoInit() {
    // This also resets kind to special and discards the pending line along with all added lines.
    draft_ = InvoiceDraft();
    line_ = DraftLine();
    return S_OK;
}

STDMETHODIMP TaxCard::put_InfoKind(VARIANT value) { return PutInteger(value, u"InfoKind", &draft_.kind); }
STDMETHODIMP TaxCard::put_InfoClientName(VARIANT value) {
    return PutText(value, u"InfoClientName", &draft_.clientName);
}
STDMETHODIMP TaxCard::put_InfoClientTaxCode(VARIANT value) {
    return PutText(value, u"InfoClientTaxCode", &draft_.clientTaxCode);
}
STDMETHODIMP TaxCard::put_InfoClientBankAccount(VARIANT value) {
    return PutText(value, u"InfoClientBankAccount", &draft_.clientBankAccount);
}
STDMETHODIMP TaxCard::put_InfoClientAddressPhone(VARIANT value) {
    return PutText(value, u"InfoClientAddressPhone", &draft_.clientAddressPhone);
}
STDMETHODIMP TaxCard::put_InfoTaxRate(VARIANT value) {
    return PutNumber(value, u"InfoTaxRate", &draft_.taxRate);
}
STDMETHODIMP TaxCard::put_InfoNotes(VARIANT value) { return PutText(value, u"InfoNotes", &draft_.notes); }
STDMETHODIMP TaxCard::put_InfoInvoicer(VARIANT value) {
    return PutText(value, u"InfoInvoicer", &draft_.invoicer);
}
STDMETHODIMP TaxCard::put_InfoSellerBankAccount(VARIANT value) {
    return PutText(value, u"InfoSellerBankAccount", &draft_.sellerBankAccount);
}
STDMETHODIMP TaxCard::put_InfoSellerAddressPhone(VARIANT value) {
    return PutText(value, u"InfoSellerAddressPhone", &draft_.sellerAddressPhone);
}

STDMETHODIMP TaxCard::ClearInvList() {
    // Drops the added lines only; the header and the pending line_ stay.
    draft_.lines.clear();
    return S_OK;
}
STDMETHODIMP TaxCard::InvListInit() {
    // Resets only the pending line; lines already added are unaffected.
    line_ = DraftLine();
    return S_OK;
}

STDMETHODIMP TaxCard::put_ListGoodsName(VARIANT value) {
    return PutText(value, u"ListGoodsName", &line_.goodsName);
}
STDMETHODIMP TaxCard::put_ListTaxItem(VARIANT value) {
    return PutText(value, u"ListTaxItem", &line_.taxItem);
}
STDMETHODIMP TaxCard::put_ListStandard(VARIANT value) {
    return PutText(value, u"ListStandard", &line_.standard);
}
STDMETHODIMP TaxCard::put_ListUnit(VARIANT value) { return PutText(value, u"ListUnit", &line_.unit); }
STDMETHODIMP TaxCard::put_ListNumber(VARIANT value) {
    return PutNumber(value, u"ListNumber", &line_.quantity);
}
STDMETHODIMP TaxCard::put_ListPrice(VARIANT value) { return PutNumber(value, u"ListPrice", &line_.price); }
STDMETHODIMP TaxCard::put_ListAmount(VARIANT value) { return PutNumber(value, u"ListAmount", &line_.amount); }
STDMETHODIMP TaxCard::put_ListPriceKind(VARIANT value) {
    return PutInteger(value, u"ListPriceKind", &line_.priceKind);
}
STDMETHODIMP TaxCard::put_ListTaxAmount(VARIANT value) {
    return PutNumber(value, u"ListTaxAmount", &line_.tax);
}

STDMETHODIMP TaxCard::AddInvList() {
    try {
        // Appends a copy, and line_ is not reset. A second AddInvList without InvListInit
        // therefore adds the same line again, and later List puts only change the next copy.
        draft_.lines.push_back(line_);
    } catch (...) {
        return MemberError(E_OUTOFMEMORY, u"AddInvList", u"内存不足");
    }
    return S_OK;
}

// --- issuing and voiding --------------------------------------------------------

// Checks the invoice, then numbers and records it. Every outcome is an answer
// in RetCode; nothing here raises an automation error.
STDMETHODIMP TaxCard::Invoice() {
    // Cleared first, so a refused or failed Invoice reads back number 0 and an empty type code,
    // and no scripted value from an earlier call survives.
    infoNumber_ = 0;
    infoTypeCode_.clear();
    scriptedNumber_.reset();
    scriptedTypeCode_.reset();
    try {
        HRESULT scripted = S_OK;
        // A scripted answer replaces the checks and leaves the book untouched.
        if (AnswerFromScript(u"Invoice", &scripted)) return scripted;
        const auto checked = CheckInvoice(draft_);
        if (const auto* refusal = std::get_if<Refusal>(&checked)) {
            Answer("Invoice", refusal->retCode, refusal->reason);
            return S_OK;
        }
        const std::string date = WorkingDate();
        std::optional<TaxCardBook> book;
        try {
            // A book that cannot be opened answers 4002 before anything is written.
            book.emplace(TaxCardBook::OpenForWriting(databasePath_, bookCreation_));
        } catch (const BookError& error) {
            Answer("Invoice", kCardStateBefore, std::string("金税卡数据库无法打开：") + error.what());
            return S_OK;
        }
        try {
            // std::get cannot throw here, because the Refusal case has already returned.
            const IssuedNumber issued =
                book->Issue(draft_, std::get<AcceptedInvoice>(checked), date, firstNumber_);
            // CancelInv reads these values, so a CancelInv right after Invoice voids the invoice
            // just issued.
            infoNumber_ = issued.number;
            infoTypeCode_ = issued.typeCode;
            Answer("Invoice", kIssued, "开票成功");
            TraceLine("issued " + infoTypeCode_ + " " + std::to_string(infoNumber_) + " on " + date);
        } catch (const NumbersUsedUpError& error) {
            Answer("Invoice", kIssueFailed, std::string("发票号码已用完：") + error.what());
        } catch (const BookError& error) {
            Answer("Invoice", kIssueCallFailed, std::string("发票无法记入金税卡数据库：") + error.what());
        }
    } catch (const std::bad_alloc&) {
        // Only running out of memory becomes an automation error.
        return MemberError(E_OUTOFMEMORY, u"Invoice", u"内存不足");
    }
    return S_OK;
}

// Voids the invoice named by the InfoNumber and InfoTypeCode put before. The
// number and type code name an invoice alone, so InfoKind is not compared.
STDMETHODIMP TaxCard::CancelInv() {
    try {
        HRESULT scripted = S_OK;
        if (AnswerFromScript(u"CancelInv", &scripted)) return scripted;
        const std::string date = WorkingDate();
        // A number outside kFirstNumber to kLastNumber, or an empty type code, cannot be in the
        // book, so the answer is 6001 without opening it.
        if (infoNumber_ < kFirstNumber || infoNumber_ > kLastNumber || infoTypeCode_.empty()) {
            Answer("CancelInv", kNotInMonthBook, "当月发票库中没有这张发票");
            return S_OK;
        }
        try {
            // Each call opens the book anew, and the book closes when it leaves this scope.
            TaxCardBook book = TaxCardBook::OpenForWriting(databasePath_, bookCreation_);
            switch (book.Void(infoTypeCode_, infoNumber_, date)) {
                case VoidOutcome::kNotInMonthBook:
                    Answer("CancelInv", kNotInMonthBook, "当月发票库中没有这张发票");
                    break;
                case VoidOutcome::kAlreadyVoided:
                    Answer("CancelInv", kAlreadyVoided, "该发票已经作废");
                    break;
                case VoidOutcome::kVoided:
                    Answer("CancelInv", kVoided, "作废成功");
                    break;
            }
        } catch (const BookError& error) {
            Answer("CancelInv", kVoidFailed, std::string("金税卡数据库无法写入：") + error.what());
        }
    } catch (const std::bad_alloc&) {
        return MemberError(E_OUTOFMEMORY, u"CancelInv", u"内存不足");
    }
    return S_OK;
}

STDMETHODIMP TaxCard::get_RetCode(LONG* value) {
    if (value == nullptr) return E_POINTER;
    *value = retCode_;
    return S_OK;
}

STDMETHODIMP TaxCard::get_RetMsg(BSTR* value) { return ReturnText(retMsg_, value); }

STDMETHODIMP TaxCard::get_InfoNumber(VARIANT* value) {
    if (value == nullptr) return E_POINTER;
    // Scripted values are cleared only by Invoice, so after a scripted Invoice they are returned
    // even once InfoNumber has been put.
    if (scriptedNumber_) return ScriptedValueOut(*scriptedNumber_, true, value);
    VariantInit(value);
    value->vt = VT_I4;
    value->lVal = infoNumber_;
    return S_OK;
}

// The number of the invoice to void; a value that is no whole invoice number
// names no invoice, and CancelInv answers that it is not in the book.
STDMETHODIMP TaxCard::put_InfoNumber(VARIANT value) {
    Decimal number;
    HRESULT hr = NumberValue(value, u"InfoNumber", &number);
    if (FAILED(hr)) return hr;
    infoNumber_ = 0;
    // Comparing as Decimal keeps out-of-range values away from stol. Worked: 12.5 has a fractional
    // part and 123456789 is above kLastNumber, so both leave 0.
    if (number.SignificantScale() == 0 && !(number < Decimal::FromUnits(kFirstNumber, 0)) &&
        !(number > Decimal::FromUnits(kLastNumber, 0)))
        infoNumber_ = std::stol(number.ToText());
    return S_OK;
}

STDMETHODIMP TaxCard::get_InfoTypeCode(VARIANT* value) {
    if (value == nullptr) return E_POINTER;
    if (scriptedTypeCode_) return ScriptedValueOut(*scriptedTypeCode_, false, value);
    VariantInit(value);
    BSTR text = nullptr;
    // The text is built into a local first, so on failure the caller gets VT_EMPTY along with the
    // error.
    HRESULT hr = ReturnText(infoTypeCode_, &text);
    if (FAILED(hr)) return hr;
    value->vt = VT_BSTR;
    value->bstrVal = text;
    return S_OK;
}

STDMETHODIMP TaxCard::put_InfoTypeCode(VARIANT value) {
    // No check is made here; an empty or unknown type code is answered by CancelInv.
    return PutText(value, u"InfoTypeCode", &infoTypeCode_);
}

// --- settings -----------------------------------------------------------------

STDMETHODIMP TaxCard::get_DatabasePath(BSTR* value) { return ReturnText(databasePath_, value); }

STDMETHODIMP TaxCard::put_DatabasePath(BSTR value) {
    try {
        std::string path = _bstr_t(value, true).utf8();
        // An empty path is refused, and the previous path is kept.
        if (path.empty()) return MemberError(E_INVALIDARG, u"DatabasePath", u"路径不能为空");
        databasePath_ = std::move(path);
    } catch (const _com_error& error) {
        return MemberError(error.Error(), u"DatabasePath", u"无法读取路径");
    }
    return S_OK;
}

STDMETHODIMP TaxCard::get_FirstNumber(LONG* value) {
    if (value == nullptr) return E_POINTER;
    *value = firstNumber_;
    return S_OK;
}

STDMETHODIMP TaxCard::put_FirstNumber(LONG value) {
    // This is the same range that the environment value and put_InfoNumber accept.
    if (value < kFirstNumber || value > kLastNumber)
        return MemberError(E_INVALIDARG, u"FirstNumber", u"应在1到99999999之间");
    firstNumber_ = value;
    return S_OK;
}

STDMETHODIMP TaxCard::get_IssueDate(BSTR* value) { return ReturnText(issueDate_, value); }

STDMETHODIMP TaxCard::put_IssueDate(BSTR value) {
    try {
        std::string date = _bstr_t(value, true).utf8();
        // Empty is accepted and means today from then on.
        if (!date.empty() && !IsCalendarDate(date))
            return MemberError(E_INVALIDARG, u"IssueDate", u"应为YYYY-MM-DD格式的日期，或为空（今天）");
        issueDate_ = std::move(date);
    } catch (const _com_error& error) {
        return MemberError(error.Error(), u"IssueDate", u"无法读取日期");
    }
    return S_OK;
}

}  // namespace taxcard
