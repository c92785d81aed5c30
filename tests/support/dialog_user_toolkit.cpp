// The user at the screen on Linux: the toolkit's windows, driven from inside
// their own event loop by the modal driver.
#include <afxwnd.h>

#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QTest>

#include "dialog_user.h"
#include "modal_driver.h"

namespace corvane::test {

namespace {

QWidget* Widget(void* window) { return static_cast<QWidget*>(window); }

// The dialog's direct child that holds w (a control may be made of several
// widgets), or nullptr.
QWidget* ControlOf(QWidget* dialog, QWidget* w) {
    while (w != nullptr && w->parentWidget() != dialog) w = w->parentWidget();
    // The climb stops at the widget whose parent is the dialog, so a null w, the dialog itself or
    // a widget outside the dialog runs past the top and yields nullptr.
    return w;
}

int IdOf(QWidget* control) {
    // The control's id lives in the "afxControlId" property. A null control or a widget without
    // that property gives 0.
    const QVariant value = control != nullptr ? control->property("afxControlId") : QVariant();
    return value.isValid() ? value.toInt() : 0;
}

struct StandardButton {
    int id;
    QMessageBox::StandardButton button;
};
// Pairs the platform's button results with the toolkit's standard buttons. Buttons and Click look
// only here, so a message box button outside these four is neither reported nor clickable.
const StandardButton kStandardButtons[] = {{IDOK, QMessageBox::Ok},
                                           {IDCANCEL, QMessageBox::Cancel},
                                           {IDYES, QMessageBox::Yes},
                                           {IDNO, QMessageBox::No}};

}  // namespace

std::string UserWindow::Title() const { return Widget(window_)->windowTitle().toStdString(); }

bool UserWindow::IsVisible() const { return Widget(window_)->isVisible(); }

// Either hint counts as a close box.
bool UserWindow::HasCloseBox() const {
    return (Widget(window_)->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)) != 0;
}

bool UserWindow::IsOwnedBy(const UserWindow& owner) const {
    // Ownership here is the widget parent, so a message box counts as owned by the dialog it was
    // opened over.
    return Widget(window_)->parentWidget() == Widget(owner.window_);
}

PixelRect UserWindow::ClientRect() const {
    // The client area starts at the origin and has the widget's own size, without the window
    // frame.
    return {0, 0, Widget(window_)->width(), Widget(window_)->height()};
}

std::vector<ShownControl> UserWindow::Controls() const {
    std::vector<ShownControl> controls;
    for (QWidget* child : Widget(window_)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only direct children carrying a control id count, so helper widgets inside a control are
        // left out.
        if (!child->property("afxControlId").isValid()) continue;
        ShownControl control{"", IdOf(child), "", {child->x(), child->y(), child->width(), child->height()}};
        if (auto* button = qobject_cast<QPushButton*>(child)) {
            control.windowClass = "Button";
            control.text = button->text().toStdString();
        } else if (auto* group = qobject_cast<QGroupBox*>(child)) {
            control.windowClass = "Button";
            control.text = group->title().toStdString();
        } else if (auto* label = qobject_cast<QLabel*>(child)) {
            control.windowClass = "Static";
            control.text = label->text().toStdString();
        } else if (qobject_cast<QDateTimeEdit*>(child) != nullptr) {
            // A widget of any other type is still listed, with an empty class and text.
            control.windowClass = "SysDateTimePick32";  // its text is the date: see Date
        }
        controls.push_back(control);
    }
    return controls;
}

PixelRect UserWindow::DialogUnits(int x, int y, int cx, int cy) const {
    // A quarter of the average width of the 52 Latin letters, an eighth of
    // the height, of the dialog's font.
    const QFontMetrics metrics(Widget(window_)->font());
    // Rounds half the average letter width. For example, letters spanning 364 pixels give 364/26 =
    // 14, then (14+1)/2 = 7.
    const int baseX =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    const int baseY = metrics.height();
    // Adding half the divisor rounds to the nearest pixel. With baseX 7, x = 10 gives (70+2)/4 =
    // 18; with baseY 16, y = 8 gives (128+4)/8 = 16.
    return {(x * baseX + 2) / 4, (y * baseY + 4) / 8, (cx * baseX + 2) / 4, (cy * baseY + 4) / 8};
}

std::vector<int> UserWindow::TabOrder() const {
    QWidget* dialog = Widget(window_);
    std::vector<int> ids;
    QWidget* first = dialog->focusWidget();
    // With no focused widget the order is empty.
    if (first == nullptr) return ids;
    // The walk starts from the dialog child holding the focus. Widgets without an id come out as
    // 0.
    for (QWidget* control : ModalDriver::TabOrder(dialog, ControlOf(dialog, first)))
        ids.push_back(IdOf(control));
    return ids;
}

// Gives 0 when nothing has focus or the focused widget has no id.
int UserWindow::FocusedId() const { return IdOf(ControlOf(Widget(window_), Widget(window_)->focusWidget())); }

bool UserWindow::IsDefaultButton(int id) const {
    QPushButton* button = ModalDriver::Button(Widget(window_), id);
    return button != nullptr && button->isDefault();
}

PickerDate UserWindow::Date(int id) const {
    QDateTimeEdit* picker = ModalDriver::Picker(Widget(window_), id);
    // A missing picker gives the all-zero date.
    if (picker == nullptr) return {};
    const QDate date = picker->date();
    return {date.year(), date.month(), date.day()};
}

void UserWindow::SetDate(int id, PickerDate date) {
    // An id with no picker is ignored.
    if (QDateTimeEdit* picker = ModalDriver::Picker(Widget(window_), id))
        picker->setDate(QDate(date.year, date.month, date.day));
}

bool UserWindow::ShowsLongDateWithCalendar(int id) const {
    QDateTimeEdit* picker = ModalDriver::Picker(Widget(window_), id);
    // A picker without the calendar popup never counts, whatever its format.
    if (picker == nullptr || !picker->calendarPopup()) return false;
    // The locale's long date; for Chinese, the platform's own.
    return picker->displayFormat() == QLocale().dateFormat(QLocale::LongFormat) ||
           picker->displayFormat() == QString::fromUtf8("yyyy年M月d日");
}

std::string UserWindow::Text() const {
    auto* box = qobject_cast<QMessageBox*>(Widget(window_));
    // A dialog has no message text, so it gives an empty string.
    return box != nullptr ? box->text().toStdString() : std::string();
}

unsigned UserWindow::Icon() const {
    auto* box = qobject_cast<QMessageBox*>(Widget(window_));
    // A dialog is treated as a box with no icon and so returns 0.
    switch (box != nullptr ? box->icon() : QMessageBox::NoIcon) {
        case QMessageBox::Information:
            return MB_ICONINFORMATION;
        case QMessageBox::Warning:
            return MB_ICONWARNING;
        case QMessageBox::Critical:
            return MB_ICONERROR;
        case QMessageBox::Question:
            return MB_ICONQUESTION;
        default:
            // Covers NoIcon and any icon outside the four mapped ones.
            return 0;
    }
}

std::vector<int> UserWindow::Buttons() const {
    std::vector<int> ids;
    auto* box = qobject_cast<QMessageBox*>(Widget(window_));
    if (box == nullptr) return ids;
    for (QAbstractButton* button : box->buttons()) {
        for (const StandardButton& standard : kStandardButtons) {
            // Ids come in the box's button order. Each button matches at most one entry, since the
            // standard values differ.
            if (box->standardButton(button) == standard.button) ids.push_back(standard.id);
        }
    }
    return ids;
}

void UserWindow::Click(int id) {
    // On a message box the button is clicked directly. An id outside the table, or one the box
    // lacks, does nothing, and the dialog path is never tried.
    if (auto* box = qobject_cast<QMessageBox*>(Widget(window_))) {
        for (const StandardButton& standard : kStandardButtons) {
            if (standard.id == id && box->button(standard.button) != nullptr)
                box->button(standard.button)->click();
        }
        return;
    }
    // On a dialog a real mouse press and release go to the button. An unknown id does nothing.
    if (QPushButton* button = ModalDriver::Button(Widget(window_), id))
        QTest::mouseClick(button, Qt::LeftButton);
}

// The key goes to the window itself, not to its focused child.
void UserWindow::PressEnter() { QTest::keyClick(Widget(window_), Qt::Key_Return); }

void UserWindow::PressEsc() { QTest::keyClick(Widget(window_), Qt::Key_Escape); }

// Goes through the close event, which the window may ignore.
void UserWindow::RequestClose() { Widget(window_)->close(); }

struct DialogUser::Impl {
    // Members are built in declaration order and destroyed in reverse, so the driver also goes
    // before the application.
    TestApplication app;  // made first: the driver's timer needs it
    ModalDriver driver;
};

DialogUser::DialogUser() : impl_(std::make_unique<Impl>()) {}

DialogUser::~DialogUser() = default;

DialogUser& DialogUser::OnDialog(Act act) {
    // Each call wraps the widget in a fresh UserWindow. Returning *this lets steps be chained.
    impl_->driver.OnDialog([act = std::move(act)](QWidget* w) {
        UserWindow window(w);
        act(window);
    });
    return *this;
}

DialogUser& DialogUser::OnMessageBox(Act act) {
    impl_->driver.OnMessageBox([act = std::move(act)](QWidget* w) {
        UserWindow window(w);
        act(window);
    });
    return *this;
}

// Both counts come straight from the driver.
int DialogUser::StepsRun() const { return impl_->driver.StepsRun(); }

bool DialogUser::AllStepsRun() const { return impl_->driver.AllStepsRun(); }

}  // namespace corvane::test
