/*
 * Builds one-line traces for the platform's debug output. Trace adds the "clsCorvane: " prefix and
 * writes the line. The two formatters render a tax-card property or an invoice call's outcome,
 * then hand the line to Trace. Each function catches every exception, so a failed allocation drops
 * the line instead of reaching the caller.
 */
#include "Trace.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "BstrText.h"

namespace bridge {
namespace {

// Digits and ASCII only: the text widens character by character.
std::u16string Widen(const char* text) {
    std::u16string wide;
    // Each byte maps to the code unit of the same value, so only ASCII text comes through
    // unchanged.
    for (const char* p = text; *p != '\0'; ++p) wide += static_cast<char16_t>(static_cast<unsigned char>(*p));
    return wide;
}

}  // namespace

void Trace(std::u16string_view what, std::u16string_view detail) noexcept {
    try {
        std::u16string line = u"clsCorvane: ";
        line += what;
        line += detail;
        OutputDebugStringW(line.c_str());
    } catch (...) {
        // Out of memory: the line is lost, the call goes on.
    }
}

void TraceTaxCardValue(std::u16string_view property, const _variant_t& value) noexcept {
    try {
        std::u16string line = u"the tax card's ";
        line += property;
        if (value.vt == VT_NULL) {
            line += u" is Null";
        } else if (value.vt == VT_EMPTY) {
            line += u" is Empty";
        } else {
            _variant_t text;
            if (SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR))) {
                line += u" is ";
                line += View(text.bstrVal);
            } else {
                // A value that VariantChangeType cannot turn into text is shown by its VARTYPE
                // number, for example " is a value of type 9 without text".
                line += u" is a value of type " + Widen(std::to_string(value.vt).c_str()) + u" without text";
            }
        }
        Trace(line);
    } catch (...) {
        // Out of memory: the line is lost.
    }
}

void TraceOutcome(std::u16string_view method, LONG sbvid, HRESULT hr, VARIANT_BOOL result,
                  BSTR errMsg) noexcept {
    try {
        std::u16string line(method);
        line += u" " + Widen(std::to_string(sbvid).c_str()) + u": ";
        if (FAILED(hr)) {
            char code[16];
            // An HRESULT prints as eight uppercase hex digits, such as E_POINTER as 0x80004003;
            // result and errMsg are then left out of the line.
            std::snprintf(code, sizeof code, "0x%08X",
                          static_cast<unsigned int>(static_cast<std::uint32_t>(hr)));
            line += u"the call failed with " + Widen(code);
        } else {
            line += result != VARIANT_FALSE ? u"True " : u"False ";
            line += View(errMsg);
        }
        Trace(line);
    } catch (...) {
        // Out of memory: the line is lost.
    }
}

}  // namespace bridge
