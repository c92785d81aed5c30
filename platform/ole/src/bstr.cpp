// BSTR: a UTF-16 text with its byte length in the 4 bytes before it and a NUL
// after it. The allocation starts at the length prefix.
//
// Blocks come from the heap and go back to it when freed. The platform keeps
// freed blocks per thread for reuse; glibc's allocator already does, and a
// cache of our own measured hardly better: 0.9 % and 1.2 % fewer instructions
// for the ADO layer's header and lines reads, 1.1 % more for the update, 0.4 %
// fewer in the bridge's whole SaveBill, and no difference in CPU time.
#include <cstdlib>
#include <cstring>
#include <string>

#include "oleauto.h"
#include <corvane/bstrutf8.h>
#include "utf.h"

namespace {

// The largest text a BSTR holds here; beyond it allocation answers null.
constexpr std::size_t kMaxBytes = 0x7FFFFFF0;

// The block of a text of `bytes` bytes: the prefix, the text, and a NUL
// character (two more zero bytes so that an odd byte count still ends in a
// whole NUL character).
std::size_t BlockBytes(std::size_t bytes) { return sizeof(std::uint32_t) + bytes + 3; }

BSTR AllocateBytes(const void* data, std::size_t bytes) {
    if (bytes > kMaxBytes) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(BlockBytes(bytes)));
    if (!block) return nullptr;
    const std::uint32_t prefix = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    unsigned char* text = block + sizeof prefix;
    if (data)
        std::memcpy(text, data, bytes);
    else
        std::memset(text, 0, bytes);
    std::memset(text + bytes, 0, 3);
    return reinterpret_cast<BSTR>(text);
}

unsigned char* BlockOf(BSTR bstr) { return reinterpret_cast<unsigned char*>(bstr) - sizeof(std::uint32_t); }

std::size_t LengthOf(const OLECHAR* psz) {
    std::size_t n = 0;
    while (psz[n]) ++n;
    return n;
}

}  // namespace

BSTR STDAPICALLTYPE SysAllocString(const OLECHAR* psz) {
    return psz ? AllocateBytes(psz, LengthOf(psz) * sizeof(OLECHAR)) : nullptr;
}

BSTR STDAPICALLTYPE SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    return AllocateBytes(strIn, static_cast<std::size_t>(ui) * sizeof(OLECHAR));
}

BSTR STDAPICALLTYPE SysAllocStringByteLen(LPCSTR psz, UINT len) { return AllocateBytes(psz, len); }

INT STDAPICALLTYPE SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
    if (!pbstr) return FALSE;
    BSTR fresh = SysAllocStringLen(psz, len);  // before freeing: psz may lie inside *pbstr
    if (!fresh) return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

INT STDAPICALLTYPE SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
    if (!pbstr) return FALSE;
    if (!psz) {
        SysFreeString(*pbstr);
        *pbstr = nullptr;
        return TRUE;
    }
    return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(LengthOf(psz)));
}

void STDAPICALLTYPE SysFreeString(BSTR bstrString) {
    if (bstrString) std::free(BlockOf(bstrString));
}

UINT STDAPICALLTYPE SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    std::uint32_t prefix;
    std::memcpy(&prefix, BlockOf(bstr), sizeof prefix);
    return prefix;
}

UINT STDAPICALLTYPE SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }

BSTR STDAPICALLTYPE SysAllocStringFromUTF8(LPCSTR utf8, INT cb) {
    if (!utf8) return nullptr;
    std::string_view text =
        cb < 0 ? std::string_view(utf8) : std::string_view(utf8, static_cast<std::size_t>(cb));
    try {
        // Short texts (names, most values) are decoded on the stack and copied
        // once into the BSTR.
        constexpr std::size_t kShort = 256;
        if (text.size() <= kShort) {
            char16_t units[kShort];
            const std::size_t length = corvane::ole::Utf8ToUtf16(text, units);
            return AllocateBytes(units, length * sizeof(OLECHAR));
        }
        std::u16string wide = corvane::ole::Utf8ToUtf16(text);
        return AllocateBytes(wide.data(), wide.size() * sizeof(OLECHAR));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

UINT STDAPICALLTYPE SysStringToUTF8(BSTR bstr, LPSTR buf, UINT cb) {
    try {
        std::string utf8 =
            corvane::ole::Utf16ToUtf8(std::u16string_view(bstr ? bstr : u"", SysStringLen(bstr)));
        const UINT needed = static_cast<UINT>(utf8.size() + 1);
        if (buf && cb >= needed) std::memcpy(buf, utf8.c_str(), needed);
        return needed;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
