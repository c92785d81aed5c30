// clsCorvane: the bridge's one creatable class. The ledger application
// assigns the tax-card control, sets the seller's data, and asks the object to
// issue (SaveBill) or void (InvalidBill) one ledger invoice at a time.
//
// The object lives in the apartment that created it: every member answers
// RPC_E_WRONG_THREAD on any other thread. Its state is its own; objects share
// nothing.
#pragma once

#include <corvane/comobject.h>

#include "K470Corvane.h"

namespace bridge {
class InvoiceCall;
}

class clsCorvane final : public CoDispatchObject<clsCorvane, _clsCorvane, k_clsCorvane> {
public:
    STDMETHODIMP SaveBill(_Connection** CN, LONG* SBVID, BSTR* errMsg, VARIANT_BOOL* result) override;
    STDMETHODIMP InvalidBill(_Connection** CN, LONG* SBVID, BSTR* errMsg, VARIANT_BOOL* result) override;
    STDMETHODIMP SetDWInfor(BSTR* strBankAccount, BSTR* strAddressPhone, BSTR* errMsg,
                            VARIANT_BOOL* result) override;
    STDMETHODIMP get_m_ObjTaxCardX(IDispatch** result) override;
    STDMETHODIMP put_m_ObjTaxCardX(IDispatch* value) override;
    STDMETHODIMP putref_m_ObjTaxCardX(IDispatch* value) override;
    STDMETHODIMP get_bSalePrice(VARIANT_BOOL* result) override;
    STDMETHODIMP put_bSalePrice(VARIANT_BOOL value) override;

private:
    // True when a tax-card control is assigned; otherwise errMsg gets the
    // message and the answer is False. Never fails.
    bool CheckTaxCard(BSTR* errMsg) noexcept;

    // The bodies of the two invoice calls, inside their shared frame.
    void IssueInvoice(bridge::InvoiceCall& call, LONG sbvid);
    void VoidInvoice(bridge::InvoiceCall& call, LONG sbvid);

    IDispatchPtr m_ObjTaxCardX;
    VARIANT_BOOL bSalePrice = VARIANT_FALSE;
    _bstr_t m_strBankAccount;
    _bstr_t m_strAddressPhone;
};
