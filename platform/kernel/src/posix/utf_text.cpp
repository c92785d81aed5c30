// UTF-8 and UTF-16, for the platform layers.
#include "utf_text.h"

namespace corvane::kernel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one scalar value at text[i], advancing i; ill-formed sequences give
// U+FFFD and consume one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra;
    char32_t value, minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // The last byte needed is at i + extra, so it must be below text.size().
    if (i + extra >= text.size()) {  // truncated
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so a following valid sequence is still decoded on
            // the next call.
            ++i;
            return kReplacement;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += extra + 1;
    return value;
}

// c must be at most 0x10FFFF. The values its callers pass come from UTF-16, so they never exceed
// it.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::size_t Utf8ToUtf16(std::string_view utf8, char16_t* out) {
    char16_t* const start = out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = DecodeUtf8(utf8, i);
        // For example, U+1F600 minus 0x10000 is 0xF600: the high 10 bits give D83D and the low 10
        // bits give DE00.
        if (c >= 0x10000) {  // four bytes, two units
            c -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 | (c >> 10));
            *out++ = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(c);
        }
    }
    return static_cast<std::size_t>(out - start);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    // At most one unit is produced per input byte, since a 4-byte sequence gives only 2 units. So
    // utf8.size() units are always enough, and the string is then shrunk to the count written.
    std::u16string out(utf8.size(), u'\0');
    out.resize(Utf8ToUtf16(utf8, out.data()));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A lone or reversed surrogate becomes U+FFFD, so the output is always valid UTF-8.
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace corvane::kernel
