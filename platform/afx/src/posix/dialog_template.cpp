// Where a dialog finds its template on this platform: the current module's
// resource table.
#include "dialog_template.h"

#include "afxstat_.h"

const AFX_DLGTEMPLATE* AfxFindDialogTemplate(UINT nIDTemplate) {
    // Only the current module's resources are searched: while another
    // module is current, the template is not found, as on the platform.
    const AFX_RESOURCE_TABLE* resources = AfxGetModuleState()->m_pResources;
    if (resources == nullptr) return nullptr;
    for (int i = 0; i < resources->nDialogs; ++i) {
        if (resources->pDialogs[i].nIDTemplate == nIDTemplate) return &resources->pDialogs[i];
    }
    return nullptr;
}
