// The module's instance is the address its image was loaded at, which the
// linker names __ImageBase in every module it links.
#include "port.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

HINSTANCE AfxGetThisModuleInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }
