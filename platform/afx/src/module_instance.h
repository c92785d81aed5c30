// The instance of the module that this code is compiled into. Part of
// corvane_afx_module, so every module answers its own.
#pragma once

#include <windows.h>

#include "afxver_.h"

// On Windows the module's image (its HINSTANCE), where FindResource looks for
// its resources; elsewhere nullptr: modules carry no resource section there.
CORVANE_AFX_MODULE_LOCAL HINSTANCE AfxGetThisModuleInstance();
