// Automation errors inside the bridge: raised as _com_error carrying an error
// object, and described for the user when a call's failure handler catches
// them.
#pragma once

#include <string_view>

#include <comdef.h>

namespace bridge {

// The source named in the bridge's own error objects.
inline constexpr const OLECHAR* kErrorSource = u"K470Corvane.clsCorvane";

// Raises hr as an automation error with the given description.
[[noreturn]] void RaiseError(HRESULT hr, std::u16string_view description);

// The description of the exception being handled: the error object's text,
// else the readable text of its HRESULT. Call it inside a catch block.
_bstr_t DescribeCurrentFailure();

// Leaves error's object on the thread for the caller and answers its HRESULT:
// how a failure that ends a call reaches the caller.
HRESULT ReportFailure(const _com_error& error) noexcept;

}  // namespace bridge
