// C++ holders of BSTR and VARIANT: _bstr_t and _variant_t free what they own
// on every path. Their narrow text is UTF-8. A failure (no memory, a
// conversion that does not fit) throws _com_error through _com_issue_error.
#pragma once

#include <compare>
#include <string>
#include <utility>

#include "oleauto.h"

#include <corvane/bstrutf8.h>

// Throws _com_error(hr) (comdef.h); with perrinfo, the error object travels along.
[[noreturn]] CORVANE_DLLEXPORT void WINAPI _com_issue_error(HRESULT hr);
[[noreturn]] CORVANE_DLLEXPORT void WINAPI _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid);

class _variant_t;

class _bstr_t {
public:
    _bstr_t() noexcept = default;
    _bstr_t(const _bstr_t& other) : bstr_(Copy(other.bstr_)) {}
    _bstr_t(_bstr_t&& other) noexcept : bstr_(std::exchange(other.bstr_, nullptr)) {}
    _bstr_t(const OLECHAR* text) : bstr_(Check(SysAllocString(text), text != nullptr)) {}
    _bstr_t(const OLECHAR* text, UINT length) : bstr_(Check(SysAllocStringLen(text, length), true)) {}
    // UTF-8 text.
    _bstr_t(const char* utf8) : bstr_(Check(SysAllocStringFromUTF8(utf8, -1), utf8 != nullptr)) {}
    _bstr_t(const std::string& utf8)
        : bstr_(Check(SysAllocStringFromUTF8(utf8.data(), static_cast<INT>(utf8.size())), true)) {}
    // Takes ownership of bstr, or copies it when fCopy.
    _bstr_t(BSTR bstr, bool fCopy) : bstr_(fCopy ? Copy(bstr) : bstr) {}
    _bstr_t(const _variant_t& var);
    ~_bstr_t() { SysFreeString(bstr_); }

    _bstr_t& operator=(_bstr_t other) noexcept {
        std::swap(bstr_, other.bstr_);
        return *this;
    }
    _bstr_t& operator+=(const _bstr_t& tail) {
        UINT a = length(), b = tail.length();
        BSTR joined = Check(SysAllocStringLen(nullptr, a + b), true);
        for (UINT i = 0; i < a; ++i) joined[i] = bstr_[i];
        for (UINT i = 0; i < b; ++i) joined[a + i] = tail.bstr_[i];
        SysFreeString(bstr_);
        bstr_ = joined;
        return *this;
    }
    friend _bstr_t operator+(_bstr_t head, const _bstr_t& tail) { return head += tail; }

    UINT length() const noexcept { return SysStringLen(bstr_); }
    // The text; never null (an empty _bstr_t gives u"").
    operator const OLECHAR*() const noexcept { return bstr_ ? bstr_ : u""; }
    // The text as UTF-8.
    std::string utf8() const {
        const UINT needed = SysStringToUTF8(bstr_, nullptr, 0);
        if (needed == 0) _com_issue_error(E_OUTOFMEMORY);
        std::string out(needed, '\0');
        SysStringToUTF8(bstr_, out.data(), static_cast<UINT>(out.size()));
        out.pop_back();
        return out;
    }
    // The BSTR itself (may be null for the empty text); it stays owned here.
    BSTR GetBSTR() const noexcept { return bstr_; }
    BSTR& GetBSTR() noexcept { return bstr_; }
    // Frees the text and answers the address for an out parameter.
    BSTR* GetAddress() noexcept {
        SysFreeString(bstr_);
        bstr_ = nullptr;
        return &bstr_;
    }
    // A new copy for the caller to free.
    BSTR copy(bool fCopy = true) const { return fCopy ? Copy(bstr_) : bstr_; }
    void Attach(BSTR bstr) noexcept {
        SysFreeString(bstr_);
        bstr_ = bstr;
    }
    BSTR Detach() noexcept { return std::exchange(bstr_, nullptr); }
    void Assign(BSTR bstr) {
        BSTR copied = Copy(bstr);
        SysFreeString(bstr_);
        bstr_ = copied;
    }
    bool operator!() const noexcept { return length() == 0; }

    // Texts compare by their UTF-16 units; null and empty are equal.
    friend bool operator==(const _bstr_t& a, const _bstr_t& b) noexcept { return a.Compare(b) == 0; }
    friend bool operator==(const _bstr_t& a, const OLECHAR* b) { return a.Compare(_bstr_t(b)) == 0; }
    friend std::strong_ordering operator<=>(const _bstr_t& a, const _bstr_t& b) noexcept {
        return a.Compare(b) <=> 0;
    }

private:
    static BSTR Check(BSTR made, bool expected) {
        if (expected && made == nullptr) _com_issue_error(E_OUTOFMEMORY);
        return made;
    }
    static BSTR Copy(BSTR bstr) {
        return bstr ? Check(SysAllocStringLen(bstr, SysStringLen(bstr)), true) : nullptr;
    }
    int Compare(const _bstr_t& other) const noexcept {
        UINT a = length(), b = other.length();
        for (UINT i = 0; i < a && i < b; ++i)
            if (bstr_[i] != other.bstr_[i]) return bstr_[i] < other.bstr_[i] ? -1 : 1;
        return a == b ? 0 : (a < b ? -1 : 1);
    }

    BSTR bstr_ = nullptr;
};

// A VARIANT that clears itself. Constructors make the kind named (the optional
// VARTYPE picks between kinds of one C++ type); extractors convert with
// VariantChangeType and throw _com_error when the value does not convert.
class _variant_t : public VARIANT {
public:
    _variant_t() noexcept { VariantInit(this); }
    _variant_t(const VARIANT& var) {
        VariantInit(this);
        Check(VariantCopy(this, &var));
    }
    _variant_t(const VARIANT* var) {
        VariantInit(this);
        if (var) Check(VariantCopy(this, var));
    }
    _variant_t(const _variant_t& var) : _variant_t(static_cast<const VARIANT&>(var)) {}
    _variant_t(_variant_t&& var) noexcept : VARIANT(var) { VariantInit(&var); }
    // Takes over var (leaving it empty), or copies it when fCopy.
    _variant_t(VARIANT& var, bool fCopy) {
        VariantInit(this);
        if (fCopy) {
            Check(VariantCopy(this, &var));
        } else {
            static_cast<VARIANT&>(*this) = var;
            VariantInit(&var);
        }
    }
    // VT_I2 or VT_BOOL (any non-zero value is True, kept as VARIANT_TRUE).
    _variant_t(SHORT value, VARTYPE vtSrc = VT_I2) {
        VariantInit(this);
        if (vtSrc == VT_BOOL) {
            vt = VT_BOOL;
            boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        } else if (vtSrc == VT_I2) {
            vt = VT_I2;
            iVal = value;
        } else {
            _com_issue_error(E_INVALIDARG);
        }
    }
    // VT_I4, VT_ERROR or VT_BOOL.
    _variant_t(LONG value, VARTYPE vtSrc = VT_I4) {
        VariantInit(this);
        if (vtSrc == VT_I4) {
            vt = VT_I4;
            lVal = value;
        } else if (vtSrc == VT_ERROR) {
            vt = VT_ERROR;
            scode = value;
        } else if (vtSrc == VT_BOOL) {
            vt = VT_BOOL;
            boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            _com_issue_error(E_INVALIDARG);
        }
    }
    _variant_t(LONGLONG value) noexcept {
        VariantInit(this);
        vt = VT_I8;
        llVal = value;
    }
    // VT_R8 or VT_DATE.
    _variant_t(double value, VARTYPE vtSrc = VT_R8) {
        VariantInit(this);
        if (vtSrc != VT_R8 && vtSrc != VT_DATE) _com_issue_error(E_INVALIDARG);
        vt = vtSrc;
        dblVal = value;
    }
    _variant_t(bool value) noexcept {
        VariantInit(this);
        vt = VT_BOOL;
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    _variant_t(const DECIMAL& value) noexcept {
        decVal = value;
        vt = VT_DECIMAL;
    }
    _variant_t(const _bstr_t& text) {
        VariantInit(this);
        bstrVal = text.copy();
        vt = VT_BSTR;
    }
    // Takes the text over instead of copying it.
    _variant_t(_bstr_t&& text) noexcept {
        VariantInit(this);
        bstrVal = text.Detach();
        vt = VT_BSTR;
    }
    _variant_t(const OLECHAR* text) : _variant_t(_bstr_t(text)) {}
    _variant_t(const char* utf8) : _variant_t(_bstr_t(utf8)) {}
    // VT_DISPATCH; the reference is added unless fAddRef is false (taken over).
    _variant_t(IDispatch* pdisp, bool fAddRef = true) noexcept {
        VariantInit(this);
        vt = VT_DISPATCH;
        pdispVal = pdisp;
        if (pdisp && fAddRef) pdisp->AddRef();
    }
    _variant_t(IUnknown* punk, bool fAddRef = true) noexcept {
        VariantInit(this);
        vt = VT_UNKNOWN;
        punkVal = punk;
        if (punk && fAddRef) punk->AddRef();
    }
    ~_variant_t() { VariantClear(this); }

    _variant_t& operator=(const _variant_t& other) {
        if (this != &other) {
            _variant_t copy(other);
            Swap(copy);
        }
        return *this;
    }
    _variant_t& operator=(_variant_t&& other) noexcept {
        Swap(other);
        return *this;
    }

    operator SHORT() const { return Converted(VT_I2).iVal; }
    operator LONG() const { return Converted(VT_I4).lVal; }
    operator double() const { return Converted(VT_R8).dblVal; }
    operator bool() const { return Converted(VT_BOOL).boolVal != VARIANT_FALSE; }
    operator DECIMAL() const { return Converted(VT_DECIMAL).decVal; }
    operator _bstr_t() const {
        _variant_t text = Converted(VT_BSTR);
        return _bstr_t(std::exchange(text.bstrVal, nullptr), false);
    }
    // A new reference for the caller (null for an empty object).
    operator IDispatch*() const {
        _variant_t object = Converted(VT_DISPATCH);
        return std::exchange(object.pdispVal, nullptr);
    }

    void Clear() { Check(VariantClear(this)); }
    void Attach(VARIANT& var) {
        Clear();
        static_cast<VARIANT&>(*this) = var;
        VariantInit(&var);
    }
    VARIANT Detach() noexcept {
        VARIANT out = *this;
        VariantInit(this);
        return out;
    }
    // Converts in place (or converts src into this).
    void ChangeType(VARTYPE vartype, const _variant_t* src = nullptr) {
        Check(VariantChangeType(this, src ? src : this, 0, vartype));
    }
    VARIANT& GetVARIANT() noexcept { return *this; }
    // Clears the value and answers the address for an out parameter.
    VARIANT* GetAddress() {
        Clear();
        return this;
    }

private:
    static void Check(HRESULT hr) {
        if (FAILED(hr)) _com_issue_error(hr);
    }
    _variant_t Converted(VARTYPE target) const {
        _variant_t out;
        Check(VariantChangeType(&out, this, 0, target));
        return out;
    }
    void Swap(VARIANT& other) noexcept { std::swap(static_cast<VARIANT&>(*this), other); }
};

inline _bstr_t::_bstr_t(const _variant_t& var) : bstr_(var.operator _bstr_t().Detach()) {}

// The argument to pass for an optional parameter left out.
inline const _variant_t vtMissing(static_cast<LONG>(DISP_E_PARAMNOTFOUND), VT_ERROR);
