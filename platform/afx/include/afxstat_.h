// Module state: which module (shared library or program) the class library is
// working for on the calling thread.
//
// Every module has one AFX_MODULE_STATE of its own, reached from inside the
// module through AfxGetStaticModuleState(). One of them is current on each
// thread; resources, the application object and the main window are looked
// up in the current one. An exported function that uses the class library
// makes its own module current first:
//
//     AFX_MANAGE_STATE(AfxGetStaticModuleState());
//
// and the caller's state comes back when the function's scope ends, on every
// path, exceptions included.
#pragma once

#include "afxver_.h"

// The resource table m_pResources points to, where modules have no resource
// section.
#include <corvane/dialogtemplate.h>

class CWinApp;

struct AFX_MODULE_STATE {
    CWinApp* m_pCurrentWinApp = nullptr;  // the module's application object
    // Where the module's resources are. On Windows the module whose resource
    // section holds them (its own instance, from the moment it is loaded);
    // elsewhere the module's resource table, installed by the table itself.
    HINSTANCE m_hCurrentResourceHandle = nullptr;
    const AFX_RESOURCE_TABLE* m_pResources = nullptr;
    LPCSTR m_lpszCurrentAppName = nullptr;  // the application object's name
};

// The module state current on this thread; the process's own state when no
// module has made its state current.
CORVANE_AFX_API AFX_MODULE_STATE* AFXAPI AfxGetModuleState();

// Makes pNewState current on this thread (nullptr: the process's own state)
// and answers what was current before, nullptr included, for restoring it.
CORVANE_AFX_API AFX_MODULE_STATE* AFXAPI AfxSetModuleState(AFX_MODULE_STATE* pNewState);

// The calling module's own state. Each module links its own copy of this
// function (the corvane_afx_module library), so the answer depends on the
// module that calls it, not on the thread.
CORVANE_AFX_MODULE_LOCAL AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState();

// Makes a state current for the lifetime of the object and restores the
// previous one in the destructor.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState) : m_pPrevState(AfxSetModuleState(pNewState)) {}
    ~AFX_MAINTAIN_STATE2() { AfxSetModuleState(m_pPrevState); }
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_pPrevState;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)
