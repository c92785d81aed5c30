// CWnd's child windows and message boxes, CDialog's modal run and the
// picker's data exchange, over the platform's windows (port.h).
#include "afxapp.h"
#include "afxdtctl.h"
#include "afxwnd.h"
#include "port.h"

CWnd* CWnd::GetDlgItem(int nID) const {
    HWND hControl = m_hWnd != nullptr ? AfxFindDlgControl(m_hWnd, nID) : nullptr;
    if (hControl == nullptr) return nullptr;
    std::unique_ptr<CWnd>& item = m_dlgItems[nID];
    if (item == nullptr) item = std::make_unique<CWnd>();
    item->m_hWnd = hControl;
    return item.get();
}

int CWnd::GetDlgCtrlID() const { return m_hWnd != nullptr ? AfxGetDlgControlId(m_hWnd) : 0; }

// windows.h names the member MessageBoxA, here as everywhere the class is used.
int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    return AfxShowMessageBox(m_hWnd, lpszText, lpszCaption != nullptr ? lpszCaption : "Error", nType);
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT /*nIDHelp*/) {
    CWinApp* pApp = AfxGetApp();
    HWND hOwner = pApp != nullptr && pApp->m_pMainWnd != nullptr ? pApp->m_pMainWnd->m_hWnd : nullptr;
    LPCSTR caption = pApp != nullptr && pApp->m_pszAppName != nullptr ? pApp->m_pszAppName : "";
    return AfxShowMessageBox(hOwner, lpszText, caption, nType);
}

int CDialog::DoModal() {
    return AfxRunModalDialog(*this, m_nIDHelp, m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr);
}

void CDialog::EndDialog(int nResult) { AfxEndModalDialog(m_pWindow, m_hWnd, nResult); }

void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value) {
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (!AfxExchangeDate(hWndCtrl, pDX->m_bSaveAndValidate, value)) pDX->Fail();
}
