// Shared objects carry no resource section: a module's resources are the
// table it installs in its state (AFX_MODULE_STATE::m_pResources).
#include "port.h"

HINSTANCE AfxGetThisModuleInstance() { return nullptr; }
