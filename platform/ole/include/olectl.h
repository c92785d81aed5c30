// Self-registration of in-process servers.
#pragma once

#include "objbase.h"

// DllRegisterServer's failures: the type library or the class could not be
// registered (SELFREG_E_TYPELIB, SELFREG_E_CLASS in winerror.h).
#define SELFREG_E_FIRST MAKE_SCODE(SEVERITY_ERROR, FACILITY_ITF, 0x0200)
#define MAKE_SCODE(sev, fac, code) MAKE_HRESULT(sev, fac, code)
