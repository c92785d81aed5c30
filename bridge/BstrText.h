// BSTR texts as the bridge reads and writes them: a view of a text, a text
// made from a view, and the caller's errMsg replaced or extended in place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <comdef.h>

namespace bridge {

// The characters of a BSTR (a null BSTR is the empty text).
inline std::u16string_view View(BSTR text) { return {text ? text : u"", SysStringLen(text)}; }
inline std::u16string_view View(const _bstr_t& text) { return View(text.GetBSTR()); }

// A new text holding exactly the characters of text.
_bstr_t MakeBstr(std::u16string_view text);

// The caller's text becomes text / gets tail appended directly, without a
// separator. The old text is freed only once the new one exists.
void SetText(BSTR* slot, std::u16string_view text);
void AppendText(BSTR* slot, std::u16string_view tail);

// The text of a value: its characters, or no value for a database Null.
// Raises an automation error when the value cannot be read as text.
std::optional<std::u16string> TextOf(const _variant_t& value);

}  // namespace bridge
