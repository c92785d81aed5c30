#include "wide_text.h"

#include <new>

namespace corvane::ado {

std::string Utf8FromBstr(BSTR text) {
    UINT needed = SysStringToUTF8(text, nullptr, 0);
    std::string out(needed, '\0');
    SysStringToUTF8(text, out.data(), needed);
    out.pop_back();  // the NUL
    return out;
}

BSTR BstrFromUtf8(std::string_view text) {
    BSTR made = SysAllocStringFromUTF8(text.data(), static_cast<INT>(text.size()));
    if (made == nullptr && !text.empty()) throw std::bad_alloc();
    return made;
}

std::u16string WideFromUtf8(std::string_view text) {
    BSTR made = BstrFromUtf8(text);
    std::u16string out = made != nullptr ? std::u16string(made, SysStringLen(made)) : std::u16string();
    SysFreeString(made);
    return out;
}

}  // namespace corvane::ado
