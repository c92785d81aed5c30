// GUID text and the task memory that crosses interfaces.
#include <cstdlib>

#include "objbase.h"
#include "guid_text.h"

namespace corvane::ole {

// Emits uppercase digits in the 8-4-4-4-12 layout inside braces, 38 characters in all.
std::u16string GuidToText(const GUID& guid) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string text = u"{";
    auto put = [&](unsigned long value, int digits) {
        // Walks nibbles from the highest. For 4 digits the shifts are 12, 8, 4 and 0, so a Data2
        // of 0x1A2B gives "1A2B".
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += kHex[(value >> shift) & 0xF];
    };
    put(guid.Data1, 8);
    text += u'-';
    put(guid.Data2, 4);
    text += u'-';
    put(guid.Data3, 4);
    text += u'-';
    put(guid.Data4[0], 2);
    put(guid.Data4[1], 2);
    text += u'-';
    for (int i = 2; i < 8; ++i) put(guid.Data4[i], 2);
    text += u'}';
    return text;
}

std::string GuidToUtf8(const GUID& guid) {
    std::u16string wide = GuidToText(guid);
    return std::string(wide.begin(), wide.end());
}

bool GuidFromText(std::u16string_view text, GUID& out) {
    // The fixed length and the braces checked here keep every index read below inside text.
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') return false;
    GUID guid{};
    std::size_t at = 1;
    auto take = [&](int digits, unsigned long long& value) {
        value = 0;
        for (int i = 0; i < digits; ++i, ++at) {
            char16_t c = text[at];
            // Accepts either letter case; any non-hex character fails the whole parse.
            int d = c >= u'0' && c <= u'9'   ? c - u'0'
                    : c >= u'a' && c <= u'f' ? c - u'a' + 10
                    : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                             : -1;
            if (d < 0) return false;
            value = value * 16 + static_cast<unsigned>(d);
        }
        return true;
    };
    auto dash = [&] { return text[at++] == u'-'; };
    unsigned long long v;
    if (!take(8, v)) return false;
    guid.Data1 = static_cast<DWORD>(v);
    if (!dash() || !take(4, v)) return false;
    guid.Data2 = static_cast<WORD>(v);
    if (!dash() || !take(4, v)) return false;
    guid.Data3 = static_cast<WORD>(v);
    if (!dash()) return false;
    for (int i = 0; i < 8; ++i) {
        // The fourth dash sits between Data4[1] and Data4[2].
        if (i == 2 && !dash()) return false;
        if (!take(2, v)) return false;
        guid.Data4[i] = static_cast<BYTE>(v);
    }
    // out is written only after the whole text parses, so a failed call leaves it untouched.
    out = guid;
    return true;
}

bool GuidFromUtf8(std::string_view text, GUID& out) {
    // Each byte becomes one UTF-16 unit. A non-ASCII byte can never be a hex digit, so such text
    // simply fails to parse.
    return GuidFromText(std::u16string(text.begin(), text.end()), out);
}

}  // namespace corvane::ole

int STDAPICALLTYPE StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
    std::u16string text = corvane::ole::GuidToText(rguid);
    // The buffer must hold 39 characters, the text and its NUL. A buffer that is too small yields
    // 0 and nothing is written.
    if (!lpsz || cchMax < static_cast<int>(text.size() + 1)) return 0;
    text.copy(lpsz, text.size());
    lpsz[text.size()] = 0;
    return static_cast<int>(text.size() + 1);
}

HRESULT STDAPICALLTYPE CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
    if (!lpsz || !pclsid) return E_INVALIDARG;
    return corvane::ole::GuidFromText(lpsz, *pclsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT STDAPICALLTYPE IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
    if (!lpsz || !lpiid) return E_INVALIDARG;
    // Same parse as CLSIDFromString, but a malformed string reports E_INVALIDARG instead of
    // CO_E_CLASSSTRING.
    return corvane::ole::GuidFromText(lpsz, *lpiid) ? S_OK : E_INVALIDARG;
}

// A zero-byte request asks malloc for one byte, so success still gives a non-null pointer that
// CoTaskMemFree releases.
LPVOID STDAPICALLTYPE CoTaskMemAlloc(std::size_t cb) { return std::malloc(cb ? cb : 1); }

void STDAPICALLTYPE CoTaskMemFree(LPVOID pv) { std::free(pv); }
