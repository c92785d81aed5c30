// The module's own state. This file is compiled into every module (through
// the static library corvane_afx_module) with hidden visibility, so each
// module answers its own state.
#include "afxstat_.h"

AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState() {
    static AFX_MODULE_STATE s_moduleState;
    return &s_moduleState;
}
