/*
 * Runs calls on described members. NamesToIds turns a member name and its parameter names into
 * ids. InvokeMember finds the member by id and invoke kind, lays out the caller's DISPPARAMS as
 * one argument per declared parameter through PreparedCall, calls member->call, and hands back the
 * return value or the error. PreparedCall's destructor clears every temporary it made, so each
 * return path releases them. Parameter ids are indices into member.params, the same indices
 * Prepare accepts for named arguments.
 */
#include "dispatch_engine.h"

#include <array>

#include <corvane/hresult.h>

#include "utf.h"

namespace corvane::ole {

namespace {

// The caller's flags may carry several bits, as DISPATCH_METHOD | DISPATCH_PROPERTYGET;
// InvokeMember takes the first member whose id matches and whose kind has its bit set.
bool Accepts(WORD wFlags, INVOKEKIND kind) {
    switch (kind) {
        case INVOKE_FUNC:
            return wFlags & DISPATCH_METHOD;
        case INVOKE_PROPERTYGET:
            return wFlags & DISPATCH_PROPERTYGET;
        case INVOKE_PROPERTYPUT:
            return wFlags & DISPATCH_PROPERTYPUT;
        case INVOKE_PROPERTYPUTREF:
            return wFlags & DISPATCH_PROPERTYPUTREF;
    }
    return false;
}

// Where a by-reference variant of kind base points into its own storage.
void* StorageOf(VARIANT& v, VARTYPE base) {
    if (base == VT_VARIANT) return &v;
    // A DECIMAL overlays the whole VARIANT, with its reserved field in the vt slot; every other
    // kind lives in the union, whose address llVal gives.
    if (base == VT_DECIMAL) return &v.decVal;
    return &v.llVal;
}

bool IsMissing(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

// The arguments of one call, prepared for the member: owned temporaries are
// cleared on every path.
class PreparedCall {
public:
    // An argument is cleared only when it is owned, as a VariantCopyInd copy is; the others share
    // storage with the caller or with temp_, and temp_ is cleared for every prepared parameter, so
    // each value is freed once.
    ~PreparedCall() {
        for (std::size_t i = 0; i < count_; ++i) {
            if (ownsArg_[i]) VariantClear(&args_[i]);
            VariantClear(&temp_[i]);
        }
    }
    HRESULT Prepare(const MemberData& member, DISPPARAMS& params, UINT* puArgErr);
    VARIANTARG* args() { return args_.data(); }
    // Moves the return value (if the member has one) into result.
    void TakeResult(const MemberData& member, VARIANT* result);

private:
    HRESULT PrepareOne(const ParamData& param, std::size_t i, VARIANT* source);

    std::array<VARIANT, DISP_MAX_PARAMS> args_{};
    std::array<VARIANT, DISP_MAX_PARAMS> temp_{};  // converted values and return storage
    std::array<bool, DISP_MAX_PARAMS> ownsArg_{};
    std::size_t count_ = 0;
};

HRESULT PreparedCall::Prepare(const MemberData& member, DISPPARAMS& params, UINT* puArgErr) {
    count_ = member.params.size();
    for (std::size_t i = 0; i < count_; ++i) {
        // These are set up before any check can fail, so on an early return the destructor clears
        // only empty variants.
        VariantInit(&args_[i]);
        VariantInit(&temp_[i]);
    }
    const bool hasRetval = count_ && (member.params.back().flags & PARAMFLAG_FRETVAL);
    const bool isPut = member.invkind == INVOKE_PROPERTYPUT || member.invkind == INVOKE_PROPERTYPUTREF;
    const std::size_t inputs = count_ - (hasRetval ? 1 : 0);
    if (params.cArgs > 0 && !params.rgvarg) return E_INVALIDARG;
    if (params.cNamedArgs > params.cArgs || (params.cNamedArgs && !params.rgdispidNamedArgs))
        return E_INVALIDARG;

    // Which argument goes to which parameter: named ones first in rgvarg, the
    // positional ones after them, last argument first.
    std::array<VARIANT*, DISP_MAX_PARAMS> source{};
    // source[i] is the caller's variant for parameter i and stays null when none was given;
    // sourceIndex[i] is its position in rgvarg, reported through puArgErr.
    std::array<UINT, DISP_MAX_PARAMS> sourceIndex{};
    UINT named = params.cNamedArgs;
    std::size_t valueParam = inputs;  // a put's value
    if (isPut) {
        // A put's value goes to the last input parameter, and positional arguments may fill only
        // the parameters before it.
        valueParam = inputs - 1;
        bool found = false;
        for (UINT k = 0; k < params.cNamedArgs; ++k) {
            if (params.rgdispidNamedArgs[k] == DISPID_PROPERTYPUT) {
                source[valueParam] = &params.rgvarg[k];
                sourceIndex[valueParam] = k;
                found = true;
            }
        }
        if (!found) {
            // A caller that passed the value as the last positional argument.
            if (params.cArgs == params.cNamedArgs) return DISP_E_PARAMNOTOPTIONAL;
            // Positional arguments lie in reverse order after the named ones, so the last one
            // given is rgvarg[cNamedArgs].
            source[valueParam] = &params.rgvarg[params.cNamedArgs];
            sourceIndex[valueParam] = params.cNamedArgs;
            ++named;  // that entry is taken
        }
    }
    // Example: cArgs 3 and cNamedArgs 1 leave two positional arguments, rgvarg[2] for parameter 0
    // and rgvarg[1] for parameter 1.
    const std::size_t positional = params.cArgs - named;
    const std::size_t slots = isPut ? valueParam : inputs;
    if (positional > slots) return DISP_E_BADPARAMCOUNT;
    for (std::size_t p = 0; p < positional; ++p) {
        const UINT index = params.cArgs - 1 - static_cast<UINT>(p);
        source[p] = &params.rgvarg[index];
        sourceIndex[p] = index;
    }
    for (UINT k = 0; k < params.cNamedArgs; ++k) {
        DISPID id = params.rgdispidNamedArgs[k];
        if (id == DISPID_PROPERTYPUT && isPut) continue;
        // A named id must be a slot index that no positional or earlier named argument has filled;
        // DISPID_PROPERTYPUT on a member that is not a put is negative and fails here too.
        if (id < 0 || static_cast<std::size_t>(id) >= slots || source[id]) {
            if (puArgErr) *puArgErr = k;
            return DISP_E_PARAMNOTFOUND;
        }
        source[id] = &params.rgvarg[k];
        sourceIndex[id] = k;
    }

    for (std::size_t i = 0; i < count_; ++i) {
        const ParamData& param = member.params[i];
        if (param.flags & PARAMFLAG_FRETVAL) {
            const VARTYPE base = param.vt & ~VT_BYREF;
            // For a VARIANT return slot the member writes a whole VARIANT; for any other kind
            // temp_ carries that kind, so clearing it frees what the member stored there, such as
            // a BSTR.
            temp_[i].vt = base == VT_VARIANT ? static_cast<VARTYPE>(VT_EMPTY) : base;
            args_[i].vt = param.vt;
            args_[i].byref = StorageOf(temp_[i], base);
            continue;
        }
        HRESULT hr = PrepareOne(param, i, source[i]);
        if (FAILED(hr)) {
            // puArgErr names an argument only when one was given; a required parameter with no
            // argument leaves it unset.
            if (puArgErr && source[i]) *puArgErr = sourceIndex[i];
            return hr;
        }
    }
    return S_OK;
}

HRESULT PreparedCall::PrepareOne(const ParamData& param, std::size_t i, VARIANT* source) {
    const VARTYPE base = param.vt & ~VT_BYREF;
    const bool byref = param.vt & VT_BYREF;
    if (!source || IsMissing(*source)) {
        // Only optional VARIANT parameters may be omitted; they receive VT_ERROR with
        // DISP_E_PARAMNOTFOUND, through temp_ by reference when the parameter is by reference.
        if (!(param.flags & PARAMFLAG_FOPT) || base != VT_VARIANT) return DISP_E_PARAMNOTOPTIONAL;
        temp_[i].vt = VT_ERROR;
        temp_[i].scode = DISP_E_PARAMNOTFOUND;
        if (byref) {
            args_[i].vt = VT_BYREF | VT_VARIANT;
            args_[i].pvarVal = &temp_[i];
        } else {
            args_[i] = temp_[i];
        }
        return S_OK;
    }
    if (byref) {
        if (source->vt == param.vt) {  // the caller's own storage
            args_[i] = *source;
            return S_OK;
        }
        if (base == VT_VARIANT) {
            if (source->vt & VT_BYREF) return DISP_E_TYPEMISMATCH;
            args_[i].vt = VT_BYREF | VT_VARIANT;
            args_[i].pvarVal = source;
            return S_OK;
        }
        // For a by-reference VARIANT that holds exactly this kind, the member writes straight into
        // that variant's storage.
        if (source->vt == (VT_BYREF | VT_VARIANT) && source->pvarVal && source->pvarVal->vt == base) {
            args_[i].vt = param.vt;
            args_[i].byref = StorageOf(*source->pvarVal, base);
            return S_OK;
        }
        if (source->vt & VT_BYREF) return DISP_E_TYPEMISMATCH;  // no way to store a result back
        // A value for a by-reference parameter: the member works on a copy.
        HRESULT hr = VariantChangeType(&temp_[i], source, 0, base);
        if (FAILED(hr)) return hr;
        args_[i].vt = param.vt;
        args_[i].byref = StorageOf(temp_[i], base);
        return S_OK;
    }
    if (base == VT_VARIANT) {
        // VariantCopyInd follows a by-reference source and makes an owned copy, which the
        // destructor clears.
        HRESULT hr = VariantCopyInd(&args_[i], source);
        if (FAILED(hr)) return hr;
        ownsArg_[i] = true;
        return S_OK;
    }
    if (source->vt == base) {  // shared with the caller, who owns it
        args_[i] = *source;
        return S_OK;
    }
    HRESULT hr = VariantChangeType(&temp_[i], source, 0, base);
    if (FAILED(hr)) return hr;
    args_[i] = temp_[i];
    return S_OK;
}

void PreparedCall::TakeResult(const MemberData& member, VARIANT* result) {
    // With no result pointer the value stays in temp_, and the destructor clears it.
    if (!count_ || !(member.params.back().flags & PARAMFLAG_FRETVAL)) return;
    VARIANT& value = temp_[count_ - 1];
    const VARTYPE base = member.params.back().vt & ~VT_BYREF;
    if (base == VT_DECIMAL) value.vt = VT_DECIMAL;  // the member wrote the whole DECIMAL, kind slot included
    if (result) {
        *result = value;
        VariantInit(&value);
    }
}

// Details come from the thread's error info when the member set one; a missing description falls
// back to HResultDescription's text for hr, converted to UTF-16.
void FillException(HRESULT hr, EXCEPINFO* excep) {
    *excep = EXCEPINFO{};
    excep->scode = hr;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        info->GetSource(&excep->bstrSource);
        info->GetDescription(&excep->bstrDescription);
        info->GetHelpFile(&excep->bstrHelpFile);
        info->GetHelpContext(&excep->dwHelpContext);
        info->Release();
    }
    if (!excep->bstrDescription) {
        std::u16string text = Utf8ToUtf16(HResultDescription(hr));
        excep->bstrDescription = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
}

}  // namespace

HRESULT NamesToIds(const TypeData& type, LPOLESTR* rgszNames, UINT cNames, MEMBERID* rgMemId) {
    if (cNames == 0) return S_OK;
    if (!rgszNames || !rgMemId) return E_INVALIDARG;
    for (UINT i = 0; i < cNames; ++i) rgMemId[i] = DISPID_UNKNOWN;
    const MemberData* member = nullptr;
    for (const auto& m : type.members) {
        // The first member with this name is used whatever its invoke kind, and its parameters
        // decide the ids of the remaining names.
        if (rgszNames[0] && EqualsIgnoringAsciiCase(m.name, rgszNames[0])) {
            member = &m;
            break;
        }
    }
    if (!member) return DISP_E_UNKNOWNNAME;
    rgMemId[0] = member->memid;
    HRESULT hr = S_OK;
    for (UINT n = 1; n < cNames; ++n) {
        bool found = false;
        for (std::size_t p = 0; p < member->params.size() && !found; ++p) {
            const auto& name = member->params[p].name;
            // Unnamed parameters never match, and a parameter's id is its position in
            // member.params.
            if (rgszNames[n] && !name.empty() && EqualsIgnoringAsciiCase(name, rgszNames[n])) {
                rgMemId[n] = static_cast<MEMBERID>(p);
                found = true;
            }
        }
        // One unknown name makes the call fail, but the names that matched keep their ids.
        if (!found) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT InvokeMember(const TypeData& type, void* pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* params,
                     VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
    if (!params || !pvInstance) return E_INVALIDARG;
    const MemberData* member = nullptr;
    for (const auto& m : type.members) {
        if (m.memid == memid && Accepts(wFlags, m.invkind)) {
            member = &m;
            break;
        }
    }
    if (!member) return DISP_E_MEMBERNOTFOUND;
    if (!member->call) return E_NOTIMPL;  // described only: read from a stored library
    // This is emptied first, so the caller sees an empty result after any failure below.
    if (pVarResult) VariantInit(pVarResult);
    PreparedCall call;
    HRESULT hr = call.Prepare(*member, *params, puArgErr);
    if (FAILED(hr)) return hr;
    SetErrorInfo(0, nullptr);  // what the member leaves is about this call
    hr = member->call(pvInstance, call.args());
    if (FAILED(hr)) {
        // Without pExcepInfo the member's own HRESULT goes back; with it, the details go there and
        // the call reports DISP_E_EXCEPTION.
        if (!pExcepInfo) return hr;
        FillException(hr, pExcepInfo);
        return DISP_E_EXCEPTION;
    }
    call.TakeResult(*member, pVarResult);
    return S_OK;
}

}  // namespace corvane::ole
