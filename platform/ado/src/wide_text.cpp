#include "wide_text.h"

#include <new>

#include <corvane/bstrutf8.h>

namespace corvane::ado {

// Statement texts, column names and most values are ASCII: those convert unit
// by unit here; everything else, and every text made into a BSTR, goes through
// the OLE layer's conversions.
bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::string Utf8FromBstr(BSTR text) {
    UINT length = SysStringLen(text);
    // Copied unit by unit while it is ASCII; converted as a whole otherwise.
    std::string ascii(length, '\0');
    UINT i = 0;
    while (i < length && text[i] < 0x80) {
        ascii[i] = static_cast<char>(text[i]);
        ++i;
    }
    if (i == length) return ascii;
    UINT needed = SysStringToUTF8(text, nullptr, 0);
    std::string out(needed, '\0');
    SysStringToUTF8(text, out.data(), needed);
    out.pop_back();  // the NUL
    return out;
}

BSTR BstrFromUtf8(std::string_view text) {
    BSTR made = SysAllocStringFromUTF8(text.empty() ? "" : text.data(), static_cast<INT>(text.size()));
    if (made == nullptr) throw std::bad_alloc();
    return made;
}

std::u16string WideFromUtf8(std::string_view text) {
    if (IsAscii(text)) return std::u16string(text.begin(), text.end());
    BSTR made = BstrFromUtf8(text);
    std::u16string out(made, SysStringLen(made));
    SysFreeString(made);
    return out;
}

}  // namespace corvane::ado
