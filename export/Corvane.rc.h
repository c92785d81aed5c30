// The export library's resources: the template of the invoice-date dialog.
#pragma once

#include <afxres.h>

extern const AFX_RESOURCE_TABLE g_CorvaneResources;
