// The bridge's trace: what an invoice call did and why it answered as it
// did, one line per event, through the platform's debug output (which is
// silent unless the environment asks for it). Tracing never throws and never
// changes a result or a message.
#pragma once

#include <string_view>

#include <comdef.h>

namespace bridge {

// One line: "clsCorvane: " followed by what and detail.
void Trace(std::u16string_view what, std::u16string_view detail = {}) noexcept;

// What the tax card answered in one of its properties: "RetCode is 4013".
void TraceTaxCardValue(std::u16string_view property, const _variant_t& value) noexcept;

// How an invoice method ended: "SaveBill 1004: False 金税:开票金额不正确",
// or the HRESULT of a failed call.
void TraceOutcome(std::u16string_view method, LONG sbvid, HRESULT hr, VARIANT_BOOL result,
                  BSTR errMsg) noexcept;

}  // namespace bridge
