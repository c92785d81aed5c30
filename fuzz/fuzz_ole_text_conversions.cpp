// Text read as a number or a date by OLE Automation (what the tax card, the
// ledger or any automation client hands over as text). For any text:
// - VarDecFromStr either fails with a type mismatch or an overflow, or gives a
//   DECIMAL whose written text reads back as the same number;
// - VarDateFromStr either fails or gives a date whose written text reads back
//   as the same date;
// - VariantChangeType from the text to every number kind, truth value and
//   date fails cleanly or answers a value of that kind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "comutil.h"
#include "oleauto.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckDecimal(const std::u16string& text) {
    DECIMAL value{};
    const HRESULT hr = VarDecFromStr(text.c_str(), LOCALE_USER_DEFAULT, 0, &value);
    if (FAILED(hr)) {
        Check(hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW);
        return;
    }
    Check(value.scale <= 28 && value.Hi32 <= 0xFFFFFFFFu);
    BSTR written = nullptr;
    Check(SUCCEEDED(VarBstrFromDec(&value, LOCALE_USER_DEFAULT, 0, &written)));
    DECIMAL again{};
    Check(SUCCEEDED(VarDecFromStr(written, LOCALE_USER_DEFAULT, 0, &again)));
    Check(VarDecCmp(&value, &again) == VARCMP_EQ);
    SysFreeString(written);
}

void CheckDate(const std::u16string& text) {
    DATE date = 0;
    if (FAILED(VarDateFromStr(text.c_str(), LOCALE_USER_DEFAULT, 0, &date))) return;
    BSTR written = nullptr;
    Check(SUCCEEDED(VarBstrFromDate(date, LOCALE_USER_DEFAULT, 0, &written)));
    DATE again = 0;
    Check(SUCCEEDED(VarDateFromStr(written, LOCALE_USER_DEFAULT, 0, &again)));
    BSTR rewritten = nullptr;
    Check(SUCCEEDED(VarBstrFromDate(again, LOCALE_USER_DEFAULT, 0, &rewritten)));
    Check(std::u16string(written, SysStringLen(written)) ==
          std::u16string(rewritten, SysStringLen(rewritten)));
    SysFreeString(written);
    SysFreeString(rewritten);
}

void CheckChangeType(const std::u16string& text) {
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    for (VARTYPE kind : {VT_I2, VT_I4, VT_I8, VT_R4, VT_R8, VT_BOOL, VT_DECIMAL, VT_DATE, VT_BSTR}) {
        VARIANT target;
        VariantInit(&target);
        const HRESULT hr = VariantChangeType(&target, &source, 0, kind);
        if (SUCCEEDED(hr)) {
            Check(target.vt == kind);
        } else {
            Check(target.vt == VT_EMPTY);
        }
        VariantClear(&target);
    }
    VariantClear(&source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bytes as UTF-16 units, a pair at a time (so that any unit, NUL and
    // surrogates included, can appear), and as Latin-1 characters.
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < size; i += 2) wide += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    std::u16string narrow(data, data + size);
    for (const std::u16string* text : {&wide, &narrow}) {
        CheckDecimal(*text);
        CheckDate(*text);
        CheckChangeType(*text);
    }
    return 0;
}
