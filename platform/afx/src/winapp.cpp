/*
 * Makes each constructed CWinApp its module state's current application, which AfxGetApp answers.
 */
#include "afxapp.h"

CWinApp::CWinApp(LPCSTR lpszAppName, AFX_MODULE_STATE* pModuleState)
    : m_pszAppName(lpszAppName), m_pModuleState(pModuleState) {
    m_pModuleState->m_pCurrentWinApp = this;
    m_pModuleState->m_lpszCurrentAppName = lpszAppName;
}

// A later CWinApp may have replaced this one, so only this one's own registration is cleared.
CWinApp::~CWinApp() {
    if (m_pModuleState->m_pCurrentWinApp == this) {
        m_pModuleState->m_pCurrentWinApp = nullptr;
        m_pModuleState->m_lpszCurrentAppName = nullptr;
    }
}

CWinApp* AFXAPI AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }
