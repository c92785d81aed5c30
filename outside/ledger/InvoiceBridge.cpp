#include "InvoiceBridge.h"

#include <corvane/comdisp.h>
#include <corvane/comobject.h>
#include <corvane/hresult.h>

#include <string>

namespace ledger {
namespace {

// Creates the object; a failure names the class and keeps the reason COM
// gave (the module that could not be loaded and the loader's reason, say).
IDispatchPtr Create(const OLECHAR* progId) {
    IDispatchPtr object;
    const HRESULT hr = object.CreateInstance(progId);
    if (SUCCEEDED(hr)) return object;
    std::string why;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
        BSTR description = nullptr;
        if (SUCCEEDED(info->GetDescription(&description))) why = _bstr_t(description, false).utf8();
        info->Release();
    }
    if (why.empty()) why = HResultDescription(hr);
    const _bstr_t text(("cannot create " + _bstr_t(progId).utf8() + ": " + why).c_str());
    SetErrorInfoText(hr, progId, text);
    info = nullptr;
    GetErrorInfo(0, &info);
    throw _com_error(hr, info);
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

InvoiceBridge::InvoiceBridge(const LedgerOptions& options)
    : bridge_(Create(kBridgeProgId)), card_(Create(kTaxCardProgId)) {
    if (!options.taxCardDatabase.empty())
        _com_put_property(card_, u"DatabasePath", _variant_t(_bstr_t(options.taxCardDatabase)));
    _com_putref_property(bridge_, u"m_ObjTaxCardX", _variant_t(card_.GetInterfacePtr()));
    _com_put_property(bridge_, u"bSalePrice", _variant_t(SHORT(options.taxInclusive ? -1 : 0), VT_BOOL));
}

CallAnswer InvoiceBridge::Answer(const _variant_t& result, const _bstr_t& errMsg) {
    CallAnswer answer;
    answer.answeredTrue = result.vt == VT_BOOL && result.boolVal != VARIANT_FALSE;
    answer.message = errMsg.utf8();
    if (!answer.answeredTrue && StartsWith(answer.message, "金税:")) {
        try {
            answer.cardReason = _bstr_t(_com_get_property(card_, u"RetMsg")).utf8();
        } catch (const _com_error&) {
            // The reason is extra; the bridge's answer stands without it.
        }
    }
    return answer;
}

CallAnswer InvoiceBridge::SetDWInfor(const std::string& bankAccount, const std::string& addressPhone) {
    _bstr_t bank(bankAccount), address(addressPhone), errMsg;
    try {
        return Answer(_com_call_method(bridge_, u"SetDWInfor", _com_byref(&bank.GetBSTR()),
                                       _com_byref(&address.GetBSTR()), _com_byref(&errMsg.GetBSTR())),
                      errMsg);
    } catch (const _com_error& error) {
        return {false, "SetDWInfor 调用失败：" + _bstr_t(error.Description()).utf8(), {}};
    }
}

CallAnswer InvoiceBridge::CallInvoiceMethod(const OLECHAR* method, _Connection* connection, long id) {
    // By reference, the slot owns a reference of its own: the callee may
    // release it and store another, which cn then releases.
    IDispatchPtr cn(static_cast<IDispatch*>(connection));
    LONG sbvid = id;
    _bstr_t errMsg;
    try {
        return Answer(_com_call_method(bridge_, method, _com_byref(&cn.GetInterfacePtr()), _com_byref(&sbvid),
                                       _com_byref(&errMsg.GetBSTR())),
                      errMsg);
    } catch (const _com_error& error) {
        // The call failed as a whole (a rollback that failed in the voiding
        // handler reaches the caller so); its description is the message.
        const std::string description =
            error.Description().length() ? error.Description().utf8() : std::string(error.ErrorMessage());
        return {false, _bstr_t(method).utf8() + " 调用失败：" + description, {}};
    }
}

CallAnswer InvoiceBridge::SaveBill(_Connection* connection, long id) {
    return CallInvoiceMethod(u"SaveBill", connection, id);
}

CallAnswer InvoiceBridge::InvalidBill(_Connection* connection, long id) {
    return CallInvoiceMethod(u"InvalidBill", connection, id);
}

}  // namespace ledger
