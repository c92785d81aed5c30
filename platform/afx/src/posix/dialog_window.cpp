#include "dialog_window.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

#include <vector>

#include "date_picker.h"
#include "widgets.h"

namespace {

// Dialog units to pixels through the dialog font, as the platform measures
// them: a horizontal unit is a quarter of the font's average character width
// (over the 52 Latin letters, rounded), a vertical unit an eighth of its height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        QFontMetrics metrics(font);
        int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        m_baseX = (letters / 26 + 1) / 2;
        m_baseY = metrics.height();
    }
    int X(int units) const { return MulDiv(units, m_baseX, 4); }
    int Y(int units) const { return MulDiv(units, m_baseY, 8); }
    QRect Rect(const AFX_DLGITEMTEMPLATE& item) const {
        return QRect(X(item.x), Y(item.y), X(item.cx), Y(item.cy));
    }

private:
    static int MulDiv(int number, int numerator, int denominator) {
        long long product = static_cast<long long>(number) * numerator;
        return static_cast<int>((product + (product >= 0 ? denominator / 2 : -denominator / 2)) /
                                denominator);
    }
    int m_baseX;
    int m_baseY;
};

bool IsClass(const char16_t* lpszClass, const char16_t* lpszName) {
    return AfxTextFromResource(lpszClass).compare(AfxTextFromResource(lpszName), Qt::CaseInsensitive) == 0;
}

Qt::Alignment StaticAlignment(DWORD dwStyle) {
    switch (dwStyle & SS_TYPEMASK) {
        case SS_CENTER:
            return Qt::AlignHCenter | Qt::AlignTop;
        case SS_RIGHT:
            return Qt::AlignRight | Qt::AlignTop;
        default:
            return Qt::AlignLeft | Qt::AlignTop;
    }
}

}  // namespace

CDialogWindow::CDialogWindow(CDialog& dialog, const AFX_DLGTEMPLATE& dlgTemplate, QWidget* pOwner)
    : QDialog(pOwner), m_dialog(dialog) {
    // A frame without a system menu has no close box either. Where the
    // dialog opens is left to the toolkit: centred over its owner, or on the
    // screen when it has none.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (dlgTemplate.dwStyle & WS_CAPTION) flags |= Qt::WindowTitleHint;
    if (dlgTemplate.dwStyle & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowTitle(AfxTextFromResource(dlgTemplate.lpszCaption));
    if ((dlgTemplate.dwStyle & DS_SETFONT) && dlgTemplate.lpszFont != nullptr) {
        setFont(QFont(AfxTextFromResource(dlgTemplate.lpszFont), dlgTemplate.wPointSize));
    }
    BuildControls(dlgTemplate);
    m_dialog.m_hWnd = AfxHandleFromWidget(this);
    m_dialog.m_pWindow = this;
}

CDialogWindow::~CDialogWindow() {
    m_dialog.ReleaseDlgItems();
    m_dialog.m_pWindow = nullptr;
    m_dialog.m_hWnd = nullptr;
}

void CDialogWindow::BuildControls(const AFX_DLGTEMPLATE& dlgTemplate) {
    DialogUnits units(font());
    setFixedSize(units.X(dlgTemplate.cx), units.Y(dlgTemplate.cy));

    QWidget* previousTabStop = nullptr;
    std::vector<QWidget*> groupBoxes;
    for (int i = 0; i < dlgTemplate.nItems; ++i) {
        const AFX_DLGITEMTEMPLATE& item = dlgTemplate.pItems[i];
        QString text = AfxTextFromResource(item.lpszText);
        QWidget* control = nullptr;
        if (IsClass(item.lpszClass, WC_BUTTON) && (item.dwStyle & BS_TYPEMASK) == BS_GROUPBOX) {
            control = new QGroupBox(text, this);
            groupBoxes.push_back(control);
        } else if (IsClass(item.lpszClass, WC_BUTTON)) {
            auto* button = new QPushButton(text, this);
            button->setDefault((item.dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            int nID = item.nID;
            QObject::connect(button, &QPushButton::clicked, this, [this, nID] { OnCommand(nID); });
            control = button;
        } else if (IsClass(item.lpszClass, WC_STATIC)) {
            auto* label = new QLabel(text, this);
            label->setAlignment(StaticAlignment(item.dwStyle));
            control = label;
        } else if (IsClass(item.lpszClass, DATETIMEPICK_CLASS)) {
            control = AfxCreateDatePicker(this, item.dwStyle);
            control->setWindowTitle(text);  // the window text, not shown
        } else {
            continue;  // a window class this layer does not draw
        }
        control->setProperty(kAfxControlIdProperty, item.nID);
        control->setGeometry(units.Rect(item));
        control->setEnabled(!(item.dwStyle & WS_DISABLED));
        control->setVisible(item.dwStyle & WS_VISIBLE);
        // The template's order is the tab order; controls without a tab stop
        // take the focus only when clicked.
        if (item.dwStyle & WS_TABSTOP) {
            control->setFocusPolicy(Qt::StrongFocus);
            if (previousTabStop != nullptr) QWidget::setTabOrder(previousTabStop, control);
            previousTabStop = control;
            m_tabStops.push_back(control);
        } else if (control->focusPolicy() != Qt::NoFocus) {
            control->setFocusPolicy(Qt::ClickFocus);
        }
    }
    // A group box frames the controls drawn over it and must not cover them.
    for (QWidget* groupBox : groupBoxes) groupBox->lower();
}

int CDialogWindow::Run() {
    Guarded([this] {
        if (m_dialog.OnInitDialog() && !m_tabStops.empty())
            m_tabStops.front()->setFocus(Qt::OtherFocusReason);
    });
    if (!m_bEnded) {
        int nResult = exec();
        if (!m_bEnded) m_nResult = nResult;  // the run ended without EndDialog
    }
    if (m_pending) std::rethrow_exception(m_pending);
    return m_nResult;
}

void CDialogWindow::End(int nResult) {
    m_bEnded = true;
    m_nResult = nResult;
    if (isVisible()) QDialog::done(nResult);
}

void CDialogWindow::reject() { OnCommand(IDCANCEL); }

void CDialogWindow::accept() { OnCommand(IDOK); }

void CDialogWindow::OnCommand(int nID) {
    if (nID == IDOK) {
        Guarded([this] { m_dialog.OnOK(); });
    } else if (nID == IDCANCEL) {
        Guarded([this] { m_dialog.OnCancel(); });
    }
}

template <typename Handler>
void CDialogWindow::Guarded(Handler handler) {
    try {
        handler();
    } catch (...) {
        // The toolkit's event loop must not be unwound: the run ends, and
        // Run throws the exception again once the loop is left.
        m_pending = std::current_exception();
        End(-1);
    }
}
