// CWnd and dialog data exchange: what does not depend on how windows are drawn.
#include "afxwnd.h"

namespace {

// Thrown by CDataExchange::Fail and caught by UpdateData, both in this layer.
struct DataExchangeFailure {};

}  // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    CWnd* pControl = m_pDlgWnd != nullptr ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    if (pControl == nullptr) Fail();
    return pControl->m_hWnd;
}

void CDataExchange::Fail() { throw DataExchangeFailure{}; }

CWnd::CWnd() = default;
CWnd::~CWnd() = default;

void CWnd::ReleaseDlgItems() { m_dlgItems.clear(); }

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}
