// The toolkit window of a running CDialog: built from the dialog's template,
// it hands the dialog its commands and ends the run when the dialog says so.
#pragma once

#include <QDialog>

#include <exception>
#include <vector>

#include <corvane/dialogtemplate.h>

#include "afxres.h"
#include "afxwnd.h"
#include "dialog_template.h"

class CDialogWindow : public QDialog {
public:
    CDialogWindow(CDialog& dialog, const AFX_DLGTEMPLATE& dlgTemplate, QWidget* pOwner);
    ~CDialogWindow() override;

    // OnInitDialog, then the modal run. Answers the result given to
    // EndDialog. An exception thrown by the dialog's code is carried past the
    // toolkit's event loop and thrown again from here.
    int Run();
    // Ends the run with nResult once the current command is over.
    void End(int nResult);

protected:
    void reject() override;  // Esc, and a request to close the window
    void accept() override;

private:
    void BuildControls(const AFX_DLGTEMPLATE& dlgTemplate);
    void OnCommand(int nID);
    // Runs one of the dialog's handlers; an exception ends the run.
    template <typename Handler>
    void Guarded(Handler handler);

    CDialog& m_dialog;
    std::vector<QWidget*> m_tabStops;  // in tab order
    bool m_bEnded = false;
    int m_nResult = -1;
    std::exception_ptr m_pending;
};
