// Child windows and message boxes over the window manager.
#include <windows.h>

#include <string>

#include "ansi_text.h"
#include "port.h"

HWND AfxFindDlgControl(HWND hParent, int nID) { return ::GetDlgItem(hParent, nID); }

int AfxGetDlgControlId(HWND hWnd) { return ::GetDlgCtrlID(hWnd); }

int AfxShowMessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    // The texts are in the ANSI code page of the tax-card software's systems,
    // whatever code page this system has.
    const std::wstring text = AfxWideFromAnsi(lpszText);
    const std::wstring caption = AfxWideFromAnsi(lpszCaption);
    return ::MessageBoxW(hOwner, text.c_str(), caption.c_str(), nType);
}
