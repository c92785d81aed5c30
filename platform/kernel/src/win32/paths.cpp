// The kernel layer's paths on Windows.
#include "port.h"

namespace corvane::kernel::port {

char PathSeparator() { return '\\'; }

}  // namespace corvane::kernel::port
