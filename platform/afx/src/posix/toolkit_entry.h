// The window functions of the layer that need the toolkit. They live in a
// module of their own, libcorvane_afx_toolkit.so beside the layer, which the
// layer loads the first time a window is asked for: a program that shows no
// window never loads the toolkit and its libraries.
#pragma once

#include <corvane/dialogtemplate.h>

#include "afxres.h"
#include "afxtime.h"
#include "afxwnd.h"

struct AFX_TOOLKIT {
    // CDialog::DoModal with the dialog's template: the answer given to
    // EndDialog, or -1 when no window can be shown.
    int (*pfnDoModal)(CDialog& dialog, const AFX_DLGTEMPLATE& dlgTemplate, HWND hOwner);
    // CDialog::EndDialog of a dialog that is running.
    void (*pfnEndDialog)(CDialogWindow* pWindow, int nResult);
    // The child of hParent with the control id nID, or nullptr.
    HWND (*pfnFindControl)(HWND hParent, int nID);
    // The control id of a child window, 0 for none.
    int (*pfnGetControlId)(HWND hWnd);
    // A modal message box; 0 when none can be shown.
    int (*pfnMessageBox)(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType);
    // Moves a date-time picker's date into value (bSave) or value into the
    // picker. FALSE when hCtrl is no date-time picker.
    BOOL (*pfnExchangeDate)(HWND hCtrl, BOOL bSave, CTime& value);
};

// The module's one entry point, looked up by this name.
extern "C" const AFX_TOOLKIT* AfxToolkitEntry();
#define AFX_TOOLKIT_ENTRY_NAME "AfxToolkitEntry"
#define AFX_TOOLKIT_MODULE_NAME "libcorvane_afx_toolkit.so"

// Inside the layer: the toolkit's functions, the module loaded on the first
// call; nullptr when it cannot be loaded (then no window can be shown).
const AFX_TOOLKIT* AfxLoadToolkit();
