// CDialog's modal run, drawn with the toolkit.
#include "dialog_window.h"
#include "toolkit.h"
#include "widgets.h"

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
