// The system's text for an error code (kit/corvane/errors.h).
#include "corvane/errors.h"

#include <windows.h>

namespace corvane::kernel {

std::string SystemErrorText(unsigned long code) {
    char text[1024];
    DWORD length = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                 static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
    // The system's texts may end in a line end.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' '))
        --length;
    if (length == 0) return "error " + std::to_string(code);
    return std::string(text, length);
}

}  // namespace corvane::kernel
