// The toolkit module's entry: the layer's window functions drawn with the
// toolkit (libcorvane_afx_toolkit.so).
#include <QMessageBox>
#include <QPushButton>
#include <QVariant>

#include "date_picker.h"
#include "dialog_window.h"
#include "toolkit.h"
#include "toolkit_entry.h"
#include "widgets.h"

namespace {

// Answers -1 when the toolkit is not ready, otherwise whatever the dialog window's Run returns.
int DoModal(CDialog& dialog, const AFX_DLGTEMPLATE& dlgTemplate, HWND hOwner) {
    AfxToolkit toolkit;
    if (!toolkit.IsReady()) return -1;
    // The window goes before the toolkit's application object does.
    CDialogWindow window(dialog, dlgTemplate, AfxWidgetFromHandle(hOwner));
    return window.Run();
}

// pWindow must not be null; AfxEndModalDialog checks this before calling through the table.
void EndDialog(CDialogWindow* pWindow, int nResult) { pWindow->End(nResult); }

HWND FindControl(HWND hParent, int nID) {
    QWidget* pParent = AfxWidgetFromHandle(hParent);
    if (pParent == nullptr) return nullptr;
    // Only direct children are searched, and the first one whose id matches is returned.
    for (QWidget* child : pParent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVariant id = child->property(kAfxControlIdProperty);
        if (id.isValid() && id.toInt() == nID) return AfxHandleFromWidget(child);
    }
    return nullptr;
}

int GetControlId(HWND hWnd) {
    QWidget* widget = AfxWidgetFromHandle(hWnd);
    // A null handle answers 0, the same as a widget that has no control id.
    if (widget == nullptr) return 0;
    QVariant id = widget->property(kAfxControlIdProperty);
    return id.isValid() ? id.toInt() : 0;
}

// Only the icon bits of nType count; any other value in them shows no icon.
QMessageBox::Icon IconOf(UINT nType) {
    switch (nType & MB_ICONMASK) {
        case MB_ICONHAND:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONASTERISK:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// The buttons of a message-box type, each with the result it answers.
struct BoxButton {
    QMessageBox::StandardButton button;
    int nResult;
};

// Fills buttons in display order and answers how many were filled; the first one is the default
// button. For example, MB_YESNOCANCEL gives Yes, No and Cancel and answers 3, while MB_OK or any
// unknown type gives a single Ok.
int ButtonsOf(UINT nType, BoxButton (&buttons)[3]) {
    switch (nType & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons[0] = {QMessageBox::Ok, IDOK};
            buttons[1] = {QMessageBox::Cancel, IDCANCEL};
            return 2;
        case MB_YESNOCANCEL:
            buttons[0] = {QMessageBox::Yes, IDYES};
            buttons[1] = {QMessageBox::No, IDNO};
            buttons[2] = {QMessageBox::Cancel, IDCANCEL};
            return 3;
        case MB_YESNO:
            buttons[0] = {QMessageBox::Yes, IDYES};
            buttons[1] = {QMessageBox::No, IDNO};
            return 2;
        default:
            buttons[0] = {QMessageBox::Ok, IDOK};
            return 1;
    }
}

int ShowMessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    AfxToolkit toolkit;
    // 0 tells the caller that no box could be shown.
    if (!toolkit.IsReady()) return 0;
    QMessageBox box(IconOf(nType), AfxTextFromAnsi(lpszCaption), AfxTextFromAnsi(lpszText),
                    QMessageBox::NoButton, AfxWidgetFromHandle(hOwner));
    BoxButton buttons[3] = {};
    int nButtons = ButtonsOf(nType, buttons);
    for (int i = 0; i < nButtons; ++i) box.addButton(buttons[i].button);
    box.setDefaultButton(buttons[0].button);
    // Esc and the close box answer Cancel where there is one, else the only button.
    box.setEscapeButton(box.button(nButtons == 1 ? buttons[0].button : QMessageBox::Cancel));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // A click on one of the added buttons is matched back to its result.
    for (int i = 0; i < nButtons; ++i) {
        if (clicked == box.button(buttons[i].button)) return buttons[i].nResult;
    }
    // Closed without a button (the box has no Cancel): the platform answers
    // the escape result.
    return nButtons == 1 ? buttons[0].nResult : IDCANCEL;
}

// The entries are given by position, so their order must follow the order of the fields in
// AFX_TOOLKIT.
const AFX_TOOLKIT g_toolkit = {DoModal,      EndDialog,      FindControl,
                               GetControlId, ShowMessageBox, AfxExchangePickerDate};

}  // namespace

// The name is unmangled and the symbol is exported so that the loader's dlsym finds it by
// AFX_TOOLKIT_ENTRY_NAME. The table is a namespace-scope object, so the pointer stays valid while
// the module is loaded.
extern "C" __attribute__((visibility("default"))) const AFX_TOOLKIT* AfxToolkitEntry() { return &g_toolkit; }
