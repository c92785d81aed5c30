// Windows through the toolkit module, loaded on first use: without it no
// window can be shown.
#include <corvane/dialogtemplate.h>

#include "dialog_template.h"
#include "port.h"
#include "toolkit_entry.h"

HWND AfxFindDlgControl(HWND hParent, int nID) {
    const AFX_TOOLKIT* pToolkit = AfxLoadToolkit();
    return pToolkit != nullptr ? pToolkit->pfnFindControl(hParent, nID) : nullptr;
}

int AfxGetDlgControlId(HWND hWnd) {
    const AFX_TOOLKIT* pToolkit = AfxLoadToolkit();
    return pToolkit != nullptr ? pToolkit->pfnGetControlId(hWnd) : 0;
}

int AfxShowMessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    const AFX_TOOLKIT* pToolkit = AfxLoadToolkit();
    return pToolkit != nullptr ? pToolkit->pfnMessageBox(hOwner, lpszText, lpszCaption, nType) : 0;
}

int AfxRunModalDialog(CDialog& dialog, UINT nIDTemplate, HWND hOwner) {
    const AFX_DLGTEMPLATE* dlgTemplate = AfxFindDialogTemplate(nIDTemplate);
    if (dlgTemplate == nullptr) return -1;
    const AFX_TOOLKIT* pToolkit = AfxLoadToolkit();
    if (pToolkit == nullptr) return -1;
    return pToolkit->pfnDoModal(dialog, *dlgTemplate, hOwner);
}

void AfxEndModalDialog(CDialogWindow* pWindow, HWND /*hWnd*/, int nResult) {
    // A running dialog has its window, made by the toolkit module.
    if (pWindow != nullptr) AfxLoadToolkit()->pfnEndDialog(pWindow, nResult);
}

BOOL AfxExchangeDate(HWND hCtrl, BOOL bSave, CTime& value) {
    const AFX_TOOLKIT* pToolkit = AfxLoadToolkit();
    return pToolkit != nullptr && pToolkit->pfnExchangeDate(hCtrl, bSave, value);
}
