// CWnd's child windows, message boxes, CDialog's modal run and the picker's
// data exchange: each through the toolkit module, loaded on first use.
#include "afxapp.h"
#include "afxdtctl.h"
#include "afxwnd.h"
#include "dialog_template.h"
#include "toolkit_entry.h"

CWnd* CWnd::GetDlgItem(int nID) const {
    const AFX_TOOLKIT* pToolkit = m_hWnd != nullptr ? AfxLoadToolkit() : nullptr;
    HWND hControl = pToolkit != nullptr ? pToolkit->pfnFindControl(m_hWnd, nID) : nullptr;
    if (hControl == nullptr) return nullptr;
    std::unique_ptr<CWnd>& item = m_dlgItems[nID];
    if (item == nullptr) item = std::make_unique<CWnd>();
    item->m_hWnd = hControl;
    return item.get();
}

int CWnd::GetDlgCtrlID() const {
    const AFX_TOOLKIT* pToolkit = m_hWnd != nullptr ? AfxLoadToolkit() : nullptr;
    return pToolkit != nullptr ? pToolkit->pfnGetControlId(m_hWnd) : 0;
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    const AFX_TOOLKIT* pToolkit = AfxLoadToolkit();
    if (pToolkit == nullptr) return 0;
    return pToolkit->pfnMessageBox(m_hWnd, lpszText, lpszCaption != nullptr ? lpszCaption : "Error", nType);
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT /*nIDHelp*/) {
    const AFX_TOOLKIT* pToolkit = AfxLoadToolkit();
    if (pToolkit == nullptr) return 0;
    CWinApp* pApp = AfxGetApp();
    HWND hOwner = pApp != nullptr && pApp->m_pMainWnd != nullptr ? pApp->m_pMainWnd->m_hWnd : nullptr;
    LPCSTR caption = pApp != nullptr && pApp->m_pszAppName != nullptr ? pApp->m_pszAppName : "";
    return pToolkit->pfnMessageBox(hOwner, lpszText, caption, nType);
}

int CDialog::DoModal() {
    const AFX_DLGTEMPLATE* dlgTemplate = AfxFindDialogTemplate(m_nIDHelp);
    if (dlgTemplate == nullptr) return -1;
    const AFX_TOOLKIT* pToolkit = AfxLoadToolkit();
    if (pToolkit == nullptr) return -1;
    return pToolkit->pfnDoModal(*this, *dlgTemplate,
                                m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr);
}

void CDialog::EndDialog(int nResult) {
    // A running dialog has its window, made by the toolkit module.
    if (m_pWindow != nullptr) AfxLoadToolkit()->pfnEndDialog(m_pWindow, nResult);
}

void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value) {
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    const AFX_TOOLKIT* pToolkit = AfxLoadToolkit();
    if (pToolkit == nullptr || !pToolkit->pfnExchangeDate(hWndCtrl, pDX->m_bSaveAndValidate, value))
        pDX->Fail();  // the control is not a date-time picker
}
