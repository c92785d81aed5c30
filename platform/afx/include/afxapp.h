// The application object: one per module, created when the module is loaded.
#pragma once

#include "afxstat_.h"

class CWnd;

// A module declares its one application object as a global:
//
//     CWinApp theApp;
//
// The constructor runs when the module is loaded and registers the object in
// the module's own state (the default argument is evaluated inside the module
// that declares the object); the destructor runs when the module is unloaded
// and takes it out again.
class CORVANE_AFX_API CWinApp {
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr,
                     AFX_MODULE_STATE* pModuleState = AfxGetStaticModuleState());
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    CWnd* m_pMainWnd = nullptr;  // the main window; a library's application object has none
    LPCSTR m_pszAppName;

private:
    AFX_MODULE_STATE* m_pModuleState;
};

// The application object of the module state current on this thread.
CORVANE_AFX_API CWinApp* AFXAPI AfxGetApp();
