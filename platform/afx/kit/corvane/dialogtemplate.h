// Dialog templates as data, where there is no resource compiler: the
// dialog's frame, title, font and size, and its controls in tab order, each
// with its window class, id, text, position and size in dialog units, and
// style. Texts are UTF-16, like every dialog resource.
//
// A module collects its templates in one AFX_RESOURCE_TABLE and installs it
// in its own module state (AFX_MODULE_STATE::m_pResources); a dialog finds
// its template in the module state current when it runs. The window styles,
// class names and ids a template uses are <afxres.h>'s.
#pragma once

#include <afxver_.h>

// One control of a dialog template.
struct AFX_DLGITEMTEMPLATE {
    const char16_t* lpszClass;  // the window class: WC_BUTTON, WC_STATIC, DATETIMEPICK_CLASS
    int nID;                    // the control id; IDC_STATIC for none
    const char16_t* lpszText;   // the window text
    short x, y, cx, cy;         // position and size in dialog units
    DWORD dwStyle;
};

// A dialog template: the frame and its controls, in tab order.
struct AFX_DLGTEMPLATE {
    UINT nIDTemplate;    // the resource id (IDD_...)
    WORD wLanguage;      // MAKELANGID(...)
    DWORD dwStyle;       // WS_POPUP | WS_CAPTION | DS_MODALFRAME ...
    short x, y, cx, cy;  // position and size in dialog units
    const char16_t* lpszCaption;
    const char16_t* lpszFont;  // DS_SETFONT: the dialog font's face and size
    WORD wPointSize;
    const AFX_DLGITEMTEMPLATE* pItems;
    int nItems;
};

// A module's resources: its dialog templates.
struct AFX_RESOURCE_TABLE {
    const AFX_DLGTEMPLATE* pDialogs;
    int nDialogs;
};
