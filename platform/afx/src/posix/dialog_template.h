// Where a dialog finds its template: in the resource table of the current
// module (there is no resource section in a shared object).
#pragma once

#include <corvane/dialogtemplate.h>

// The template nIDTemplate among the resources of the module state current
// on this thread, or nullptr.
const AFX_DLGTEMPLATE* AfxFindDialogTemplate(UINT nIDTemplate);
