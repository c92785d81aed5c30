// CDialog: its template and its commands, whatever draws the dialog.
#include "afxstat_.h"
#include "afxwnd.h"
#include "dialog_template.h"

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

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
