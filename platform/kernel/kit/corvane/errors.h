// The system's own words for an error code (GetLastError's), as a message
// shows them: FormatMessage's text without its line end, or "error N" when
// the system has no text for the code.
//
// Part of the kernel layer's own kit, which every platform builds.
#pragma once

#include <string>

namespace corvane::kernel {

std::string SystemErrorText(unsigned long code);

}  // namespace corvane::kernel
