// The current module state of each thread. It lives in the layer's one shared
// library, so that every module of the process sees the same one.
#include "afxstat_.h"

namespace {

// The state of the process itself, current wherever no module made its own current.
AFX_MODULE_STATE g_processModuleState;

thread_local AFX_MODULE_STATE* t_pCurrentModuleState = nullptr;

}  // namespace

AFX_MODULE_STATE* AFXAPI AfxGetModuleState() {
    return t_pCurrentModuleState != nullptr ? t_pCurrentModuleState : &g_processModuleState;
}

AFX_MODULE_STATE* AFXAPI AfxSetModuleState(AFX_MODULE_STATE* pNewState) {
    AFX_MODULE_STATE* pPrevState = t_pCurrentModuleState;
    t_pCurrentModuleState = pNewState;
    return pPrevState;
}
