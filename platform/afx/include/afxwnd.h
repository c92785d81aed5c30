// Windows, dialogs, dialog data exchange and message boxes.
//
// Windows are drawn with Qt 6 Widgets; an HWND stands for the toolkit's
// widget and means nothing outside this layer. The toolkit's application
// object is made when the first window needs one on the calling thread (one
// that the program made itself is used as it is) and removed again when that
// window's run is over, so nothing of the toolkit outlives a call of the
// system's code.
//
// Where no window can be shown (no display: none of DISPLAY, WAYLAND_DISPLAY
// and QT_QPA_PLATFORM set, or a display that the toolkit cannot reach), a
// dialog counts as one that cannot be created: DoModal answers -1 at once,
// and MessageBox answers 0. Nothing waits for a window that nobody can see.
#pragma once

#include <map>
#include <memory>

#include "afx.h"
#include "afxres.h"

struct HWND__;
typedef HWND__* HWND;

// Message-box types and results (results are IDOK, IDCANCEL, IDYES, IDNO);
// windows.h's on Windows.
#ifndef MB_OK
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0L
#endif

class CWnd;

// One run of dialog data exchange: from the controls into the members
// (m_bSaveAndValidate TRUE) or from the members into the controls.
class CORVANE_AFX_API CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    // The control nIDC of the dialog; a missing control fails the exchange.
    HWND PrepareCtrl(int nIDC);
    // Ends the exchange as failed: UpdateData answers FALSE.
    [[noreturn]] void Fail();
};

class CORVANE_AFX_API CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;  // nullptr while the window does not exist

    // The child window with the id nID, or nullptr. The object belongs to
    // this window and lives as long as the window does.
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;

    // Runs DoDataExchange: from the controls into the members (TRUE) or the
    // other way (FALSE). Answers FALSE when an exchange failed.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // A modal message box owned by this window. lpszText and lpszCaption are
    // texts in the ANSI code page; a null caption reads "Error". Answers the
    // button pressed, or 0 when no box could be shown.
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // Forgets the child objects handed out by GetDlgItem (the window is gone).
    void ReleaseDlgItems();

private:
    mutable std::map<int, std::unique_ptr<CWnd>> m_dlgItems;
};

class CDialogWindow;  // the toolkit window of a running dialog (inside the layer)

// A modal dialog built from a template among the current module's resources.
class CORVANE_AFX_API CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Creates the dialog from its template, runs OnInitDialog, shows it and
    // waits until EndDialog. Answers EndDialog's result, or -1 when the
    // dialog could not be created (no template in the current module, no
    // display): then OnInitDialog has not run.
    virtual int DoModal();
    // Closes the dialog after the current command; DoModal answers nResult.
    void EndDialog(int nResult);

    // Called once the controls exist, before the dialog is shown. The base
    // version loads the controls from the members (UpdateData(FALSE)) and
    // answers TRUE: the focus goes to the first control with a tab stop.
    virtual BOOL OnInitDialog();

protected:
    // The OK command (the OK button, or Enter for the default button). The
    // base version takes the data in (UpdateData(TRUE)) and ends with IDOK.
    virtual void OnOK();
    // The cancel command (Esc, or a request to close the window). The base
    // version ends with IDCANCEL.
    virtual void OnCancel();

    UINT m_nIDHelp;  // the template's id
    CWnd* m_pParentWnd;

private:
    friend class CDialogWindow;
    CDialogWindow* m_pWindow = nullptr;
};

// A modal message box owned by the application's main window, titled with
// the application's name. Answers as CWnd::MessageBox.
CORVANE_AFX_API int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
