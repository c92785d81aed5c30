// The values callers put into the tax card, read as the card needs them. A
// field object (VT_DISPATCH) gives its default member's value; VT_NULL is
// refused where the card needs a text or a number, with an automation error
// whose description names the member. Each function answers S_OK, or the
// failing HRESULT after leaving an error object on the thread.
#pragma once

#include <oleauto.h>

#include <string>

#include "Decimal.h"

namespace taxcard {

// Text as UTF-8; VT_EMPTY is the empty text.
HRESULT TextValue(const VARIANT& value, const char16_t* member, std::string* text);
// An exact number; text must read as one ("12.50").
HRESULT NumberValue(const VARIANT& value, const char16_t* member, Decimal* number);
// A 32-bit whole number.
HRESULT IntegerValue(const VARIANT& value, const char16_t* member, long* number);

// Leaves an error object "member：what" (followed by detail) and answers hr.
HRESULT MemberError(HRESULT hr, const char16_t* member, const char16_t* what,
                    const char16_t* detail = nullptr);

}  // namespace taxcard
