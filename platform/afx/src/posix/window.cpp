// CWnd's child windows and message boxes, drawn with the toolkit.
#include <QMessageBox>
#include <QPushButton>
#include <QVariant>

#include "afxapp.h"
#include "afxwnd.h"
#include "toolkit.h"
#include "widgets.h"

namespace {

QWidget* FindControl(QWidget* pParent, int nID) {
    if (pParent == nullptr) return nullptr;
    for (QWidget* child : pParent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QVariant id = child->property(kAfxControlIdProperty);
        if (id.isValid() && id.toInt() == nID) return child;
    }
    return nullptr;
}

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

int ShowMessageBox(QWidget* pOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    AfxToolkit toolkit;
    if (!toolkit.IsReady()) return 0;
    QMessageBox box(IconOf(nType), AfxTextFromAnsi(lpszCaption), AfxTextFromAnsi(lpszText),
                    QMessageBox::NoButton, pOwner);
    BoxButton buttons[3] = {};
    int nButtons = ButtonsOf(nType, buttons);
    for (int i = 0; i < nButtons; ++i) box.addButton(buttons[i].button);
    box.setDefaultButton(buttons[0].button);
    // Esc and the close box answer Cancel where there is one, else the only button.
    box.setEscapeButton(box.button(nButtons == 1 ? buttons[0].button : QMessageBox::Cancel));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (int i = 0; i < nButtons; ++i) {
        if (clicked == box.button(buttons[i].button)) return buttons[i].nResult;
    }
    // Closed without a button (the box has no Cancel): the platform answers
    // the escape result.
    return nButtons == 1 ? buttons[0].nResult : IDCANCEL;
}

}  // namespace

CWnd* CWnd::GetDlgItem(int nID) const {
    QWidget* control = FindControl(AfxWidgetFromHandle(m_hWnd), nID);
    if (control == nullptr) return nullptr;
    std::unique_ptr<CWnd>& item = m_dlgItems[nID];
    if (item == nullptr) item = std::make_unique<CWnd>();
    item->m_hWnd = AfxHandleFromWidget(control);
    return item.get();
}

int CWnd::GetDlgCtrlID() const {
    QWidget* widget = AfxWidgetFromHandle(m_hWnd);
    if (widget == nullptr) return 0;
    QVariant id = widget->property(kAfxControlIdProperty);
    return id.isValid() ? id.toInt() : 0;
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    return ShowMessageBox(AfxWidgetFromHandle(m_hWnd), lpszText,
                          lpszCaption != nullptr ? lpszCaption : "Error", nType);
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT /*nIDHelp*/) {
    CWinApp* pApp = AfxGetApp();
    QWidget* owner = pApp != nullptr && pApp->m_pMainWnd != nullptr
                         ? AfxWidgetFromHandle(pApp->m_pMainWnd->m_hWnd)
                         : nullptr;
    LPCSTR caption = pApp != nullptr && pApp->m_pszAppName != nullptr ? pApp->m_pszAppName : "";
    return ShowMessageBox(owner, lpszText, caption, nType);
}
