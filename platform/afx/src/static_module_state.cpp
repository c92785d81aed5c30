// The module's own state. This file is compiled into every module (through
// the static library corvane_afx_module) with hidden visibility, so each
// module answers its own state, with its own instance as the place of its
// resources.
#include "afxstat_.h"
#include "port.h"

namespace {

AFX_MODULE_STATE MakeModuleState() {
    AFX_MODULE_STATE state;
    state.m_hCurrentResourceHandle = AfxGetThisModuleInstance();
    return state;
}

}  // namespace

AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState() {
    static AFX_MODULE_STATE s_moduleState = MakeModuleState();
    return &s_moduleState;
}
