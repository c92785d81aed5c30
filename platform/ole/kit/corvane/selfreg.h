// Calling a self-registering in-process server: the names of its two
// registration entry points and their type, for a registration tool.
//
// Part of the OLE layer's own kit.
#pragma once

#include <olectl.h>

#define DLLREGISTERSERVER_NAME "DllRegisterServer"
#define DLLUNREGISTERSERVER_NAME "DllUnregisterServer"

// DllRegisterServer and DllUnregisterServer, as a tool finds them by name.
typedef HRESULT(STDAPICALLTYPE* LPFNREGISTERSERVER)();
