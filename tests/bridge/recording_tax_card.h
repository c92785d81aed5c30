// A tax-card control for the bridge's tests: an automation object that accepts
// exactly the members the bridge uses on the tax card, logs every call in
// order, answers RetCode, InfoNumber and InfoTypeCode as the test scripts them,
// fails on any member the test names, and can refuse Null where the real
// control needs text.
//
// The log is a list of short texts, one per call, in the order the bridge
// made them:
//   "InvInfoInit()"                 a method call
//   "RetCode?"                      a property get
//   "InfoClientName=BSTR:Acme"      a property put: the value's kind and text
//   "InfoTaxRate=DISPATCH:17"       a field object, read through its default member
//   "InfoClientTaxCode=NULL"        VT_NULL
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <comdef.h>

namespace corvane::test {

class RecordingTaxCard final : public IDispatch {
public:
    // A new control with one reference, owned by the returned pointer.
    static IDispatchPtr Create(RecordingTaxCard** control);

    // ---- scripting ----------------------------------------------------------
    void SetRetCode(const _variant_t& code) { retCode_ = code; }
    void SetInfoNumber(const _variant_t& number) { infoNumber_ = number; }
    void SetInfoTypeCode(const _variant_t& code) { infoTypeCode_ = code; }
    // Any call of the member (whatever its kind) fails with an automation error
    // whose description is FailureDescription(member).
    void FailOn(const std::string& member) { failing_.insert(member); }
    // VT_NULL put into a member that needs text fails, as on the real control.
    void RefuseNull(bool refuse) { refuseNull_ = refuse; }
    // Runs action when the member is called, after logging the call and
    // before answering it.
    void OnCall(const std::string& member, std::function<void()> action) {
        actions_[member] = std::move(action);
    }
    static std::string FailureDescription(const std::string& member) {
        return "TaxCardX: " + member + " failed";
    }
    static std::string NullRefusal(const std::string& member) {
        return "TaxCardX: " + member + " needs a text";
    }

    // ---- what happened ------------------------------------------------------
    const std::vector<std::string>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    ULONG References() const { return refs_.load(); }

    // ---- IUnknown, IDispatch ------------------------------------------------
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                               DISPID* rgDispId) override;
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

private:
    RecordingTaxCard();
    ~RecordingTaxCard();

    HRESULT Raise(EXCEPINFO* pExcepInfo, HRESULT scode, const std::string& description);

    std::atomic<ULONG> refs_{1};
    std::vector<std::string> log_;
    _variant_t retCode_;
    _variant_t infoNumber_;
    _variant_t infoTypeCode_;
    std::set<std::string> failing_;
    std::map<std::string, std::function<void()>> actions_;
    bool refuseNull_ = false;
};

}  // namespace corvane::test
