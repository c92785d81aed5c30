// CDialog's modal run, drawn with the toolkit.
#include "afxstat_.h"
#include "dialog_window.h"
#include "toolkit.h"
#include "widgets.h"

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

int CDialog::DoModal() {
    const AFX_DLGTEMPLATE* dlgTemplate = AfxFindDialogTemplate(m_nIDHelp);
    if (dlgTemplate == nullptr) return -1;
    AfxToolkit toolkit;
    if (!toolkit.IsReady()) return -1;
    QWidget* owner = m_pParentWnd != nullptr ? AfxWidgetFromHandle(m_pParentWnd->m_hWnd) : nullptr;
    // The window goes before the toolkit's application object does.
    CDialogWindow window(*this, *dlgTemplate, owner);
    return window.Run();
}

void CDialog::EndDialog(int nResult) {
    if (m_pWindow != nullptr) m_pWindow->End(nResult);
}
