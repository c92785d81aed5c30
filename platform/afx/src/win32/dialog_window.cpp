// CDialog's modal run over the dialog manager: the template is the RT_DIALOG
// resource of the current module's resource handle, which
// DialogBoxIndirectParam draws with the system's controls, the common
// controls' date-time picker (SysDateTimePick32) among them.
#include <windows.h>
//
#include <commctrl.h>
// The template's class names are the class library's UTF-16 texts
// (afxres.h); the common controls' header spells the same names its own way.
#undef WC_BUTTON
#undef WC_STATIC
#undef DATETIMEPICK_CLASS

#include <afxdtctl.h>
#include <afxwin.h>

#include <exception>

namespace {

// The dialog template nIDTemplate (RT_DIALOG) among the resources of the
// module hInstance, or nullptr.
LPCDLGTEMPLATEW FindDialogTemplate(HINSTANCE hInstance, UINT nIDTemplate) {
    if (hInstance == nullptr) return nullptr;
    // RT_DIALOG (5), spelled for the UTF-16 function.
    const HRSRC hResource = ::FindResourceW(hInstance, MAKEINTRESOURCEW(nIDTemplate), MAKEINTRESOURCEW(5));
    if (hResource == nullptr) return nullptr;
    // A loaded resource lives as long as its module: nothing to free.
    const HGLOBAL hTemplate = ::LoadResource(hInstance, hResource);
    return hTemplate != nullptr ? static_cast<LPCDLGTEMPLATEW>(::LockResource(hTemplate)) : nullptr;
}

}  // namespace

// The running dialog as the dialog manager sees it: its messages become the
// dialog's handlers. No exception may cross the dialog manager's frames: one
// thrown by a handler ends the run and is thrown again once it is over.
class CDialogWindow {
public:
    explicit CDialogWindow(CDialog& dialog) : m_dialog(dialog) {}

    static INT_PTR CALLBACK DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        if (uMsg == WM_INITDIALOG) {
            ::SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
            auto* pWindow = reinterpret_cast<CDialogWindow*>(lParam);
            pWindow->m_dialog.m_hWnd = hDlg;
            BOOL bDefaultFocus = TRUE;
            pWindow->Guarded(hDlg, [&] { bDefaultFocus = pWindow->m_dialog.OnInitDialog(); });
            return bDefaultFocus;
        }
        auto* pWindow = reinterpret_cast<CDialogWindow*>(::GetWindowLongPtrW(hDlg, DWLP_USER));
        if (pWindow == nullptr || uMsg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
        // Enter and the OK button give IDOK; Esc and closing the window IDCANCEL.
        switch (LOWORD(wParam)) {
            case IDOK:
                pWindow->Guarded(hDlg, [&] { pWindow->m_dialog.OnOK(); });
                return TRUE;
            case IDCANCEL:
                pWindow->Guarded(hDlg, [&] { pWindow->m_dialog.OnCancel(); });
                return TRUE;
            default:
                return FALSE;
        }
    }

    // The modal run of dialog from dlgTemplate among hInstance's resources:
    // the dialog knows its window while it runs, and forgets it after.
    static int Run(CDialog& dialog, HINSTANCE hInstance, LPCDLGTEMPLATEW dlgTemplate, HWND hOwner) {
        CDialogWindow window(dialog);
        dialog.m_pWindow = &window;
        // -1 when the dialog cannot be created (no display, for one).
        const INT_PTR nResult = ::DialogBoxIndirectParamW(hInstance, dlgTemplate, hOwner, &DialogProc,
                                                          reinterpret_cast<LPARAM>(&window));
        dialog.m_pWindow = nullptr;
        dialog.m_hWnd = nullptr;
        dialog.ReleaseDlgItems();
        window.ThrowPending();
        return static_cast<int>(nResult);
    }

private:
    void ThrowPending() const {
        if (m_pending) std::rethrow_exception(m_pending);
    }

    template <typename Handler>
    void Guarded(HWND hDlg, Handler handler) {
        try {
            handler();
        } catch (...) {
            m_pending = std::current_exception();
            ::EndDialog(hDlg, -1);
        }
    }

    CDialog& m_dialog;
    std::exception_ptr m_pending;
};

int AfxRunModalDialog(CDialog& dialog, UINT nIDTemplate, HWND hOwner) {
    // Only the current module's resources are searched: while another module
    // is current, the template is not found, as on the platform.
    const HINSTANCE hInstance = AfxGetModuleState()->m_hCurrentResourceHandle;
    const LPCDLGTEMPLATEW dlgTemplate = FindDialogTemplate(hInstance, nIDTemplate);
    if (dlgTemplate == nullptr) return -1;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_DATE_CLASSES};
    if (!::InitCommonControlsEx(&controls)) return -1;
    return CDialogWindow::Run(dialog, hInstance, dlgTemplate, hOwner);
}

void AfxEndModalDialog(CDialogWindow* /*pWindow*/, HWND hWnd, int nResult) {
    if (hWnd != nullptr) ::EndDialog(hWnd, nResult);
}

BOOL AfxExchangeDate(HWND hWndCtrl, BOOL bSave, CTime& value) {
    WCHAR szClass[32] = {};
    ::GetClassNameW(hWndCtrl, szClass, static_cast<int>(sizeof szClass / sizeof szClass[0]));
    if (::lstrcmpiW(szClass, DATETIMEPICK_CLASSW) != 0) return FALSE;  // not a date-time picker
    if (bSave) {
        SYSTEMTIME st = {};
        if (DateTime_GetSystemtime(hWndCtrl, &st) != GDT_VALID) return FALSE;
        value = CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
        return TRUE;
    }
    // The control's range is the years 1601 to 9999: a date outside it is
    // shown as the nearest end of the range.
    SYSTEMTIME st = {};
    const int nYear = value.GetYear();
    if (nYear < 1601) {
        st.wYear = 1601;
        st.wMonth = 1;
        st.wDay = 1;
    } else if (nYear > 9999) {
        st.wYear = 9999;
        st.wMonth = 12;
        st.wDay = 31;
    } else {
        st.wYear = static_cast<WORD>(nYear);
        st.wMonth = static_cast<WORD>(value.GetMonth());
        st.wDay = static_cast<WORD>(value.GetDay());
    }
    st.wHour = static_cast<WORD>(value.GetHour());
    st.wMinute = static_cast<WORD>(value.GetMinute());
    st.wSecond = static_cast<WORD>(value.GetSecond());
    DateTime_SetSystemtime(hWndCtrl, GDT_VALID, &st);
    return TRUE;
}
