// VARIANT: clearing, copying and converting between the kinds automation
// passes. Conversions never consult the process locale.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "datetext.h"
#include "decimal.h"
#include "oleauto.h"
#include <corvane/bstrutf8.h>
#include "utf.h"

using corvane::ole::Magnitude;

namespace {

// Value kinds handled directly; any other tag, VT_VARIANT alone included, is false here and
// refused by callers as a bad type.
bool IsKnownBase(VARTYPE vt) {
    switch (vt) {
        case VT_EMPTY:
        case VT_NULL:
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_DATE:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_ERROR:
        case VT_BOOL:
        case VT_UNKNOWN:
        case VT_DECIMAL:
        case VT_I1:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_I8:
        case VT_UI8:
        case VT_INT:
        case VT_UINT:
            return true;
        default:
            return false;
    }
}

// By reference, VT_VARIANT and every known base except VT_EMPTY and VT_NULL pass: VT_BYREF|VT_I4
// is known, VT_BYREF|VT_NULL is not.
bool IsKnown(VARTYPE vt) {
    if (vt & VT_BYREF) {
        VARTYPE base = vt & ~VT_BYREF;
        return base == VT_VARIANT || (IsKnownBase(base) && base != VT_EMPTY && base != VT_NULL);
    }
    return IsKnownBase(vt);
}

// The value a by-reference variant points at, as a plain variant (no
// ownership: BSTRs and references are shared with the original).
HRESULT Dereference(const VARIANT& src, VARIANT& out) {
    // A plain variant is copied bit for bit, so out shares its BSTR or interface and must not be
    // cleared.
    if (!(src.vt & VT_BYREF)) {
        out = src;
        return S_OK;
    }
    // A null reference is refused before anything is read through it.
    if (!src.byref) return E_INVALIDARG;
    const VARTYPE base = src.vt & ~VT_BYREF;
    // Zeroing the whole union first leaves the unused bytes zero when a narrower value such as
    // iVal is stored.
    VariantInit(&out);
    switch (base) {
        case VT_VARIANT:
            // Only one level is followed: a variant reference to another by-reference variant is
            // refused.
            if (src.pvarVal->vt & VT_BYREF) return E_INVALIDARG;
            out = *src.pvarVal;
            return S_OK;
        case VT_DECIMAL:
            out.decVal = *src.pdecVal;
            break;
        case VT_I2:
        case VT_BOOL:
        case VT_UI2:
            out.iVal = *src.piVal;
            break;
        case VT_I4:
        case VT_ERROR:
        case VT_INT:
        case VT_UI4:
        case VT_UINT:
            out.lVal = *src.plVal;
            break;
        case VT_R4:
            out.fltVal = *src.pfltVal;
            break;
        case VT_I1:
        case VT_UI1:
            out.bVal = *src.pbVal;
            break;
        case VT_R8:
        case VT_DATE:
            out.dblVal = *src.pdblVal;
            break;
        case VT_I8:
        case VT_UI8:
            out.llVal = *src.pllVal;
            break;
        case VT_BSTR:
            out.bstrVal = *src.pbstrVal;
            break;
        case VT_DISPATCH:
            out.pdispVal = *src.ppdispVal;
            break;
        case VT_UNKNOWN:
            out.punkVal = *src.ppunkVal;
            break;
        // Bases with no slot here, such as VT_EMPTY by reference, end as a bad type.
        default:
            return DISP_E_BADVARTYPE;
    }
    out.vt = base;
    return S_OK;
}

// --- numbers -----------------------------------------------------------------

// A number on its way between kinds: whole, binary floating or exact decimal.
struct Number {
    // Only the field of the current kind counts. Several paths of NumberOf set whole without
    // touching kind, so callers must start from a default Number, whose kind is Whole.
    enum Kind { Whole, Floating, Exact } kind = Whole;
    long long whole = 0;
    double floating = 0;
    DECIMAL exact{};
};

// The target chooses the reading: a date first for VT_DATE, the words true and false for VT_BOOL,
// a binary floating parse for VT_R8, VT_DATE and VT_R4, and the decimal parser otherwise.
HRESULT NumberFromText(const VARIANT& v, Number& out, VARTYPE target) {
    std::string text =
        corvane::ole::Utf16ToUtf8(std::u16string_view(v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal)));
    if (target == VT_DATE) {
        // Text that DateFromText does not accept falls through to the floating parse, so a plain
        // number can still become a date serial.
        if (auto date = corvane::ole::DateFromText(text)) {
            out.kind = Number::Floating;
            out.floating = *date;
            return S_OK;
        }
    }
    if (target == VT_BOOL) {
        // Only spaces are trimmed and case is ignored, so " TRUE " gives -1. Text such as "1"
        // falls through to the decimal parser and turns true later for being nonzero.
        std::string_view trimmed = text;
        while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
        if (corvane::ole::EqualsIgnoringAsciiCase(trimmed, "true")) return out.whole = -1, S_OK;
        if (corvane::ole::EqualsIgnoringAsciiCase(trimmed, "false")) return out.whole = 0, S_OK;
    }
    if (target == VT_R8 || target == VT_DATE || target == VT_R4) {
        // The full binary range, not only a Decimal's.
        std::string_view t = text;
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
        // from_chars takes no plus sign, so one is dropped; a second one, as in "++1", or nothing
        // left after trimming is a type mismatch.
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        if (t.empty() || t.front() == '+') return DISP_E_TYPEMISMATCH;
        double value = 0;
        // No locale is used; "1e400" is out of range and overflows, and trailing text as in "1.5x"
        // is a type mismatch.
        auto result = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
        if (result.ec != std::errc() || result.ptr != t.data() + t.size()) return DISP_E_TYPEMISMATCH;
        out.kind = Number::Floating;
        out.floating = value;
        return S_OK;
    }
    // Whole and decimal targets need Decimal text, so text for VT_I4 is read as an exact decimal
    // and then rounded in WholeOf.
    out.kind = Number::Exact;
    return corvane::ole::DecimalFromText(text, out.exact);
}

HRESULT NumberOf(const VARIANT& v, Number& out, VARTYPE target) {
    switch (v.vt) {
        case VT_EMPTY:
            out.whole = 0;
            return S_OK;
        case VT_I2:
            out.whole = v.iVal;
            return S_OK;
        case VT_BOOL:
            out.whole = v.boolVal ? -1 : 0;
            return S_OK;
        case VT_I4:
        case VT_INT:
            out.whole = v.lVal;
            return S_OK;
        // Zero-extended: 0xFFFFFFFF gives 4294967295, not -1.
        case VT_UI4:
        case VT_UINT:
            out.whole = v.ulVal;
            return S_OK;
        case VT_I1:
            // A signed byte, whatever the signedness of char.
            out.whole = static_cast<signed char>(v.cVal);  // NOLINT(bugprone-signed-char-misuse)
            return S_OK;
        case VT_UI1:
            out.whole = v.bVal;
            return S_OK;
        case VT_UI2:
            out.whole = v.uiVal;
            return S_OK;
        case VT_I8:
            out.whole = v.llVal;
            return S_OK;
        case VT_UI8:
            // Values above LLONG_MAX cannot be held in whole, so they overflow even for a VT_R8 or
            // VT_DECIMAL target.
            if (v.ullVal > static_cast<ULONGLONG>(std::numeric_limits<long long>::max()))
                return DISP_E_OVERFLOW;
            out.whole = static_cast<long long>(v.ullVal);
            return S_OK;
        case VT_R4:
            out.kind = Number::Floating;
            out.floating = v.fltVal;
            return S_OK;
        case VT_R8:
        case VT_DATE:
            out.kind = Number::Floating;
            out.floating = v.dblVal;
            return S_OK;
        case VT_DECIMAL:
            out.kind = Number::Exact;
            out.exact = v.decVal;
            return S_OK;
        case VT_BSTR:
            return NumberFromText(v, out, target);
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// Rounds a number half to even to a whole one within [low, high].
HRESULT WholeOf(const Number& n, long long low, long long high, long long& out) {
    switch (n.kind) {
        case Number::Whole:
            out = n.whole;
            break;
        case Number::Floating: {
            if (!std::isfinite(n.floating)) return DISP_E_OVERFLOW;
            double rounded = std::nearbyint(n.floating);  // the default mode rounds half to even
            // -2^63 fits in long long and 2^63 does not, hence the inclusive lower and exclusive
            // upper bound; inside them the cast is defined.
            if (rounded < -9.2233720368547758e18 || rounded >= 9.2233720368547758e18) return DISP_E_OVERFLOW;
            out = static_cast<long long>(rounded);
            break;
        }
        case Number::Exact: {
            bool negative;
            Magnitude m;
            if (!corvane::ole::RoundDecimalToInteger(n.exact, negative, m)) return E_INVALIDARG;
            // A negative magnitude may exceed LLONG_MAX by one, since -2^63 fits.
            if (m > static_cast<Magnitude>(std::numeric_limits<long long>::max()) + (negative ? 1 : 0))
                return DISP_E_OVERFLOW;
            // Writing -(m - 1) - 1 reaches LLONG_MIN without converting 2^63 itself: m = 2^63
            // gives -(2^63 - 1) - 1.
            out = negative ? static_cast<long long>(-(m - 1)) - 1 : static_cast<long long>(m);
            break;
        }
    }
    // For VT_I2, a floating 32766.5 rounds to 32766 and passes, while 32767.5 rounds to 32768 and
    // overflows.
    return out < low || out > high ? DISP_E_OVERFLOW : S_OK;
}

double FloatingOf(const Number& n) {
    if (n.kind == Number::Whole) return static_cast<double>(n.whole);
    if (n.kind == Number::Floating) return n.floating;
    double value = 0;
    VarR8FromDec(&n.exact, &value);
    return value;
}

bool IsZero(const Number& n) {
    if (n.kind == Number::Whole) return n.whole == 0;
    if (n.kind == Number::Floating) return n.floating == 0;
    return corvane::ole::MagnitudeOf(n.exact) == 0;
}

// --- text --------------------------------------------------------------------

std::string TextOfDouble(double value) {
    if (value == 0) return "0";
    char text[64];
    // Fifteen significant digits: 0.1 + 0.2 writes "0.3", and 1.5e20 writes "1.5e+20" before the
    // upper-casing below.
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    std::string out(text, result.ptr);
    // "1.5e+20" is written "1.5E+20", as the platform does.
    for (char& c : out)
        if (c == 'e') c = 'E';
    return out;
}

// VARIANT_ALPHABOOL picks True/False over -1/0. A VT_R4 value is widened first, so 0.1f writes
// "0.100000001490116".
HRESULT TextOf(const VARIANT& v, USHORT flags, std::string& out) {
    switch (v.vt) {
        case VT_EMPTY:
            out.clear();
            return S_OK;
        case VT_BOOL:
            out = flags & VARIANT_ALPHABOOL ? (v.boolVal ? "True" : "False") : (v.boolVal ? "-1" : "0");
            return S_OK;
        case VT_R4:
            out = TextOfDouble(v.fltVal);
            return S_OK;
        case VT_R8:
            out = TextOfDouble(v.dblVal);
            return S_OK;
        case VT_DATE: {
            auto text = corvane::ole::DateToText(v.date);
            if (!text) return DISP_E_OVERFLOW;
            out = *text;
            return S_OK;
        }
        case VT_DECIMAL:
            if (v.decVal.scale > corvane::ole::kMaxDecimalScale) return E_INVALIDARG;
            out = corvane::ole::DecimalToText(v.decVal);
            return S_OK;
        // Other kinds become text only as whole numbers through NumberOf. Error codes and
        // interfaces fail, and a VT_UI8 above LLONG_MAX reports a type mismatch, not an overflow.
        default: {
            Number n;
            HRESULT hr = NumberOf(v, n, VT_I8);
            if (FAILED(hr) || n.kind != Number::Whole) return DISP_E_TYPEMISMATCH;
            out = std::to_string(n.whole);
            return S_OK;
        }
    }
}

// --- conversion ----------------------------------------------------------------

// An object's value: its default member, read through IDispatch::Invoke. A
// description the object gives travels on as the thread's error object.
HRESULT DefaultValue(IDispatch* object, VARIANT& out) {
    if (!object) return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXCEPINFO excep{};
    VariantInit(&out);
    // Passing both flags lets a default member that is a property or a method answer alike; no
    // arguments are passed.
    HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT,
                                DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, &out, &excep, nullptr);
    if (hr == DISP_E_EXCEPTION) {
        if (excep.pfnDeferredFillIn) excep.pfnDeferredFillIn(&excep);
        ICreateErrorInfo* create = nullptr;
        if (SUCCEEDED(CreateErrorInfo(&create))) {
            create->SetDescription(excep.bstrDescription);
            create->SetSource(excep.bstrSource);
            IErrorInfo* info = nullptr;
            // The description reaches the caller as this thread's error object, readable with
            // GetErrorInfo.
            if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
                SetErrorInfo(0, info);
                info->Release();
            }
            create->Release();
        }
        // A failure code from the object replaces DISP_E_EXCEPTION; a success code there leaves
        // DISP_E_EXCEPTION.
        if (FAILED(excep.scode)) hr = excep.scode;
        // The EXCEPINFO strings belong to the caller of Invoke and are freed here on every
        // exception path.
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
    }
    if (FAILED(hr)) VariantClear(&out);
    return hr;
}

HRESULT Convert(VARIANT& out, const VARIANT& src, USHORT flags, VARTYPE vt, int depth);

// Order matters: objects are replaced by their value first, then come null, equal types,
// non-numeric targets and, last, numeric targets through Number.
HRESULT ConvertPlain(VARIANT& out, const VARIANT& v, USHORT flags, VARTYPE vt, int depth) {
    VariantInit(&out);
    if (v.vt == VT_DISPATCH && vt != VT_DISPATCH && vt != VT_UNKNOWN && vt != VT_EMPTY) {
        if (flags & VARIANT_NOVALUEPROP) return DISP_E_TYPEMISMATCH;
        // depth counts nested reads, so a chain of objects is read at most nine times before it is
        // refused.
        if (depth > 8) return DISP_E_TYPEMISMATCH;  // an object whose value is itself, or nearly
        VARIANT value;
        HRESULT hr = DefaultValue(v.pdispVal, value);
        if (FAILED(hr)) return hr;
        // This calls Convert, not ConvertPlain, because the value may itself be by reference.
        // value is owned here and cleared whatever the result.
        hr = Convert(out, value, flags, vt, depth + 1);
        VariantClear(&value);
        return hr;
    }
    if (v.vt == VT_NULL) {
        if (vt == VT_NULL) out.vt = VT_NULL;
        return vt == VT_NULL || vt == VT_EMPTY ? S_OK : DISP_E_TYPEMISMATCH;
    }
    // Equal types are copied deeply: a new BSTR, or one more reference on an interface.
    if (v.vt == vt) return VariantCopy(&out, &v);
    switch (vt) {
        case VT_EMPTY:
            return S_OK;
        case VT_NULL:
            return v.vt == VT_EMPTY ? (out.vt = VT_NULL, S_OK) : DISP_E_TYPEMISMATCH;
        case VT_BSTR: {
            std::string text;
            HRESULT hr = TextOf(v, flags, text);
            if (FAILED(hr)) return hr;
            out.bstrVal = SysAllocStringFromUTF8(text.data(), static_cast<INT>(text.size()));
            if (!out.bstrVal) return E_OUTOFMEMORY;
            out.vt = VT_BSTR;
            return S_OK;
        }
        case VT_DISPATCH:
            if (v.vt == VT_EMPTY) return out.vt = VT_DISPATCH, out.pdispVal = nullptr, S_OK;
            if (v.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
            if (!v.punkVal) return out.vt = VT_DISPATCH, out.pdispVal = nullptr, S_OK;
            // QueryInterface hands out its own reference; an object without IDispatch is a type
            // mismatch.
            if (FAILED(v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&out.pdispVal))))
                return DISP_E_TYPEMISMATCH;
            out.vt = VT_DISPATCH;
            return S_OK;
        case VT_UNKNOWN:
            if (v.vt == VT_EMPTY) return out.vt = VT_UNKNOWN, out.punkVal = nullptr, S_OK;
            if (v.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
            // An IDispatch pointer is also an IUnknown pointer, so it is shared, with one more
            // reference owned by out.
            out.punkVal = v.punkVal;
            if (out.punkVal) out.punkVal->AddRef();
            out.vt = VT_UNKNOWN;
            return S_OK;
        case VT_ERROR:
            if (v.vt != VT_I4) return DISP_E_TYPEMISMATCH;
            out.scode = v.lVal;
            out.vt = VT_ERROR;
            return S_OK;
        default:
            break;
    }
    Number n;
    HRESULT hr = NumberOf(v, n, vt);
    if (FAILED(hr)) return hr;
    long long whole = 0;
    switch (vt) {
        case VT_I2:
            if (FAILED(hr = WholeOf(n, -32768, 32767, whole))) return hr;
            out.iVal = static_cast<SHORT>(whole);
            break;
        case VT_I4:
        case VT_INT:
            if (FAILED(hr = WholeOf(n, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max(),
                                    whole)))
                return hr;
            out.lVal = static_cast<LONG>(whole);
            break;
        case VT_I8:
            if (FAILED(hr = WholeOf(n, std::numeric_limits<long long>::min(),
                                    std::numeric_limits<long long>::max(), whole)))
                return hr;
            out.llVal = whole;
            break;
        case VT_UI1:
            // Example: a floating 255.5 rounds to 256 and overflows, while -0.4 rounds to 0 and
            // passes.
            if (FAILED(hr = WholeOf(n, 0, 255, whole))) return hr;
            out.bVal = static_cast<BYTE>(whole);
            break;
        case VT_BOOL:
            // No rounding happens here: 0.4 is nonzero and so true.
            out.boolVal = IsZero(n) ? VARIANT_FALSE : VARIANT_TRUE;
            break;
        case VT_R8:
            out.dblVal = FloatingOf(n);
            break;
        case VT_R4: {
            double value = FloatingOf(n);
            // Only finite values beyond the float range overflow: 1e39 fails, while infinities and
            // NaN are stored as they are.
            if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
                return DISP_E_OVERFLOW;
            out.fltVal = static_cast<float>(value);
            break;
        }
        case VT_DATE: {
            double value = FloatingOf(n);
            // Non-finite values and serials outside [-657434, 2958466) overflow.
            if (!std::isfinite(value) || value < -657434.0 || value >= 2958466.0) return DISP_E_OVERFLOW;
            out.date = value;
            break;
        }
        case VT_DECIMAL: {
            DECIMAL d{};
            // An exact number is copied as it is, with hr still S_OK from NumberOf; the library
            // conversions may fail for the other kinds.
            if (n.kind == Number::Whole)
                hr = VarDecFromI8(n.whole, &d);
            else if (n.kind == Number::Floating)
                hr = VarDecFromR8(n.floating, &d);
            else
                d = n.exact;
            if (FAILED(hr)) return hr;
            out.decVal = d;
            break;
        }
        // VT_I1, VT_UI2, VT_UI4, VT_UI8 and VT_UINT are known kinds without a case here, so
        // converting to them is a bad type.
        default:
            return DISP_E_BADVARTYPE;
    }
    // The tag is set only on success, so each failing path leaves out tagged VT_EMPTY.
    out.vt = vt;
    return S_OK;
}

HRESULT Convert(VARIANT& out, const VARIANT& src, USHORT flags, VARTYPE vt, int depth) {
    VARIANT plain;
    HRESULT hr = Dereference(src, plain);
    if (FAILED(hr)) return hr;
    return ConvertPlain(out, plain, flags, vt, depth);
}

}  // namespace

// A null pointer is ignored. Old content is not freed, so a variant that owns a BSTR or an
// interface needs VariantClear instead.
void STDAPICALLTYPE VariantInit(VARIANTARG* pvarg) {
    if (!pvarg) return;
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
    pvarg->llVal = 0;
}

// Unknown tags leave the variant untouched. Only a BSTR or an interface is owned, so by-reference
// kinds are merely reset.
HRESULT STDAPICALLTYPE VariantClear(VARIANTARG* pvarg) {
    if (!pvarg) return E_INVALIDARG;
    if (!IsKnown(pvarg->vt)) return DISP_E_BADVARTYPE;
    switch (pvarg->vt) {
        case VT_BSTR:
            SysFreeString(pvarg->bstrVal);
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (pvarg->punkVal) pvarg->punkVal->Release();
            break;
        default:
            break;
    }
    VariantInit(pvarg);
    return S_OK;
}

HRESULT STDAPICALLTYPE VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (!pvargDest || !pvargSrc) return E_INVALIDARG;
    // Copying onto itself returns at once, before clearing could destroy the source.
    if (pvargDest == pvargSrc) return S_OK;
    if (!IsKnown(pvargSrc->vt)) return DISP_E_BADVARTYPE;
    // The copy is finished before the destination is cleared, so a failed allocation leaves the
    // destination as it was.
    VARIANT copy = *pvargSrc;
    if (copy.vt == VT_BSTR && copy.bstrVal) {
        // Copying by byte length keeps embedded nulls and an odd byte count.
        copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(pvargSrc->bstrVal),
                                             SysStringByteLen(pvargSrc->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) && copy.punkVal) {
        copy.punkVal->AddRef();
    }
    HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

// The pointed-at value is deep-copied into a temporary before pvarDest is cleared, so source and
// destination may be one variant.
HRESULT STDAPICALLTYPE VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc) {
    if (!pvarDest || !pvargSrc) return E_INVALIDARG;
    if (!IsKnown(pvargSrc->vt)) return DISP_E_BADVARTYPE;
    VARIANT plain;
    HRESULT hr = Dereference(*pvargSrc, plain);
    if (FAILED(hr)) return hr;
    VARIANT copy;
    VariantInit(&copy);
    hr = VariantCopy(&copy, &plain);
    if (FAILED(hr)) return hr;
    VariantClear(pvarDest);  // in place too: the copy no longer needs what it was made from
    *pvarDest = copy;
    return S_OK;
}

// The locale is unused. Targets must be plain known kinds, so by-reference and VT_VARIANT targets
// are bad types.
HRESULT STDAPICALLTYPE VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID,
                                           USHORT wFlags, VARTYPE vt) {
    if (!pvargDest || !pvarSrc) return E_INVALIDARG;
    if (!IsKnown(pvarSrc->vt) || (vt & VT_BYREF) || vt == VT_VARIANT || !IsKnownBase(vt))
        return DISP_E_BADVARTYPE;
    VARIANT result;
    // Only result is written, so a failed conversion leaves the destination untouched.
    HRESULT hr = Convert(result, *pvarSrc, wFlags, vt, 0);
    if (FAILED(hr)) return hr;
    // Only now is the destination (which may be the source) given up.
    if (FAILED(hr = VariantClear(pvargDest))) {
        VariantClear(&result);
        return hr;
    }
    *pvargDest = result;
    return S_OK;
}

HRESULT STDAPICALLTYPE VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags,
                                         VARTYPE vt) {
    return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}
