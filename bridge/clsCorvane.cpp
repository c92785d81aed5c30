// The object's state and the members that read and change it.
#include "clsCorvane.h"

#include "BstrText.h"
#include "Messages.h"

STDMETHODIMP clsCorvane::get_m_ObjTaxCardX(IDispatch** result) {
    if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
    if (!result) return E_POINTER;
    *result = m_ObjTaxCardX;
    if (*result) (*result)->AddRef();
    return S_OK;
}

// The plain put keeps its vtable slot for clients bound to it; it assigns the
// control exactly as the put by reference does.
STDMETHODIMP clsCorvane::put_m_ObjTaxCardX(IDispatch* value) { return putref_m_ObjTaxCardX(value); }

STDMETHODIMP clsCorvane::putref_m_ObjTaxCardX(IDispatch* value) {
    if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
    m_ObjTaxCardX = value;  // releases the control held before
    return S_OK;
}

STDMETHODIMP clsCorvane::get_bSalePrice(VARIANT_BOOL* result) {
    if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
    if (!result) return E_POINTER;
    *result = bSalePrice;
    return S_OK;
}

STDMETHODIMP clsCorvane::put_bSalePrice(VARIANT_BOOL value) {
    if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
    bSalePrice = value;  // kept as given: any non-zero value counts as True
    return S_OK;
}

STDMETHODIMP clsCorvane::SetDWInfor(BSTR* strBankAccount, BSTR* strAddressPhone, BSTR* errMsg,
                                    VARIANT_BOOL* result) {
    if (!OnOwnerThread()) return RPC_E_WRONG_THREAD;
    if (!strBankAccount || !strAddressPhone || !errMsg || !result) return E_POINTER;
    try {
        *result = VARIANT_FALSE;
        // Both texts are stored first, whatever the test below finds.
        _bstr_t bankAccount = bridge::MakeBstr(bridge::View(*strBankAccount));
        _bstr_t addressPhone = bridge::MakeBstr(bridge::View(*strAddressPhone));
        m_strBankAccount = std::move(bankAccount);
        m_strAddressPhone = std::move(addressPhone);
        // Compared exactly: a text of blanks is present.
        if (SysStringLen(*strBankAccount) == 0 || SysStringLen(*strAddressPhone) == 0) {
            bridge::SetText(errMsg, bridge::message::kSellerDataMissing);
            return S_OK;
        }
        *result = VARIANT_TRUE;
        return S_OK;
    } catch (const _com_error& error) {
        return error.Error();  // a text that cannot be copied: out of memory
    }
}

bool clsCorvane::CheckTaxCard(BSTR* errMsg) noexcept {
    if (m_ObjTaxCardX) return true;
    try {
        bridge::SetText(errMsg, bridge::message::kNoTaxCard);
    } catch (...) {
        // The message could not be copied; the answer stands without it.
    }
    return false;
}
