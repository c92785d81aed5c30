// CWnd's child windows and message boxes, over the window manager.
#include <windows.h>

#include <string>

#include "afxapp.h"
#include "afxwnd.h"
#include "ansi_text.h"

CWnd* CWnd::GetDlgItem(int nID) const {
    HWND hControl = m_hWnd != nullptr ? ::GetDlgItem(m_hWnd, nID) : nullptr;
    if (hControl == nullptr) return nullptr;
    std::unique_ptr<CWnd>& item = m_dlgItems[nID];
    if (item == nullptr) item = std::make_unique<CWnd>();
    item->m_hWnd = hControl;
    return item.get();
}

int CWnd::GetDlgCtrlID() const { return m_hWnd != nullptr ? ::GetDlgCtrlID(m_hWnd) : 0; }

namespace {

int ShowMessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    // The texts are in the ANSI code page of the tax-card software's systems,
    // whatever code page this system has.
    const std::wstring text = AfxWideFromAnsi(lpszText);
    const std::wstring caption = AfxWideFromAnsi(lpszCaption);
    return ::MessageBoxW(hOwner, text.c_str(), caption.c_str(), nType);
}

}  // namespace

// windows.h names the member MessageBoxA, here as everywhere the class is used.
int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    return ShowMessageBox(m_hWnd, lpszText, lpszCaption != nullptr ? lpszCaption : "Error", nType);
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT /*nIDHelp*/) {
    CWinApp* pApp = AfxGetApp();
    HWND hOwner = pApp != nullptr && pApp->m_pMainWnd != nullptr ? pApp->m_pMainWnd->m_hWnd : nullptr;
    LPCSTR caption = pApp != nullptr && pApp->m_pszAppName != nullptr ? pApp->m_pszAppName : "";
    return ShowMessageBox(hOwner, lpszText, caption, nType);
}
