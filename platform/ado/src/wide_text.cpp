#include "wide_text.h"

#include <algorithm>
#include <new>

namespace corvane::ado {

// Statement texts, column names and most values are ASCII: those convert unit
// by unit here; everything else goes through the OLE layer's conversions.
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

namespace {

// Decodes well-formed UTF-8 into `out` (room for text.size() units, which is
// always enough); the units written, or -1 at the first ill-formed sequence.
long DecodeWellFormed(std::string_view text, char16_t* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    char16_t* start = out;
    auto continuation = [&](std::size_t k) { return p + k < end && (p[k] & 0xC0) == 0x80; };
    while (p < end) {
        unsigned char lead = *p;
        if (lead < 0x80) {
            *out++ = lead;
            ++p;
        } else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2 && continuation(1)) {
            *out++ = static_cast<char16_t>((lead & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else if ((lead & 0xF0) == 0xE0 && continuation(1) && continuation(2)) {
            char32_t c = (lead & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return -1;
            *out++ = static_cast<char16_t>(c);
            p += 3;
        } else if ((lead & 0xF8) == 0xF0 && continuation(1) && continuation(2) && continuation(3)) {
            char32_t c = (lead & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
            if (c < 0x10000 || c > 0x10FFFF) return -1;
            c -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 | (c >> 10));
            *out++ = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
            p += 4;
        } else {
            return -1;
        }
    }
    return out - start;
}

}  // namespace

BSTR BstrFromUtf8(std::string_view text) {
    BSTR made = nullptr;
    // Values and names mostly fit a buffer on the stack: decoded there and
    // copied once into the BSTR. Longer and ill-formed texts (which OLE's
    // conversion mends with U+FFFD) go through OLE's conversion.
    constexpr std::size_t kShort = 256;
    if (IsAscii(text)) {
        made = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
        if (made != nullptr) std::copy(text.begin(), text.end(), made);
    } else if (text.size() <= kShort) {
        char16_t units[kShort];
        long length = DecodeWellFormed(text, units);
        made = length >= 0 ? SysAllocStringLen(units, static_cast<UINT>(length))
                           : SysAllocStringFromUTF8(text.data(), static_cast<INT>(text.size()));
    } else {
        made = SysAllocStringFromUTF8(text.data(), static_cast<INT>(text.size()));
    }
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
