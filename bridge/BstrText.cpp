/*
 * Builds BSTRs from views and replaces or extends a caller's BSTR in place.
 */
#include "BstrText.h"

namespace bridge {

_bstr_t MakeBstr(std::u16string_view text) {
    return _bstr_t(text.data() ? text.data() : u"", static_cast<UINT>(text.size()));
}

void SetText(BSTR* slot, std::u16string_view text) {
    _bstr_t fresh = MakeBstr(text);
    SysFreeString(*slot);
    *slot = fresh.Detach();
}

void AppendText(BSTR* slot, std::u16string_view tail) {
    // The old text is copied out first, since SetText frees it.
    std::u16string joined(View(*slot));
    joined += tail;
    SetText(slot, joined);
}

std::optional<std::u16string> TextOf(const _variant_t& value) {
    // Null is tested before converting, since converting VT_NULL to text fails.
    if (value.vt == VT_NULL) return std::nullopt;
    const _bstr_t text(value);
    return std::u16string(View(text));
}

}  // namespace bridge
