// Drives modal windows from inside their own event loop, the way a user
// would: each step waits until the window it is meant for is the active
// modal window, then acts on it. Steps may open further modal windows (a
// message box over a dialog); the next step then finds that one.
#pragma once

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace corvane::test {

// A QApplication for one test, made before the system's code runs so that
// steps can be scheduled; the class library uses it instead of its own.
class TestApplication {
public:
    TestApplication() : app_(argc_, argv_) {}

private:
    int argc_ = 1;
    char name_[16] = "corvane-test";
    char* argv_[2] = {name_, nullptr};
    QApplication app_;
};

class ModalDriver {
public:
    using Ready = std::function<bool(QWidget*)>;
    using Act = std::function<void(QWidget*)>;

    ModalDriver() {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(10);
    }
    ~ModalDriver() { timer_.stop(); }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // The next step, run once `ready` holds for the active modal window.
    ModalDriver& Then(Ready ready, Act act) {
        steps_.push_back({std::move(ready), std::move(act)});
        return *this;
    }
    ModalDriver& OnDialog(Act act) { return Then(IsDialog, std::move(act)); }
    ModalDriver& OnMessageBox(Act act) { return Then(IsMessageBox, std::move(act)); }

    int StepsRun() const { return next_; }
    bool AllStepsRun() const { return next_ == static_cast<int>(steps_.size()); }

    static bool IsMessageBox(QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; }
    static bool IsDialog(QWidget* w) { return qobject_cast<QDialog*>(w) != nullptr && !IsMessageBox(w); }

    // Helpers for the steps.
    static QWidget* Control(QWidget* dialog, int id) {
        for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QVariant value = child->property("afxControlId");
            if (value.isValid() && value.toInt() == id) return child;
        }
        return nullptr;
    }
    static QDateTimeEdit* Picker(QWidget* dialog, int id) {
        return qobject_cast<QDateTimeEdit*>(Control(dialog, id));
    }
    static QPushButton* Button(QWidget* dialog, int id) {
        return qobject_cast<QPushButton*>(Control(dialog, id));
    }

    // The dialog's controls in the order Tab visits them, starting with
    // `first` (each control once, however many inner widgets it has).
    static std::vector<QWidget*> TabOrder(QWidget* dialog, QWidget* first) {
        std::vector<QWidget*> order;
        QWidget* w = first;
        do {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
                QWidget* control = w;
                while (control->parentWidget() != nullptr && control->parentWidget() != dialog)
                    control = control->parentWidget();
                if (order.empty() || order.back() != control) order.push_back(control);
            }
            w = w->nextInFocusChain();
        } while (w != nullptr && w != first);
        return order;
    }

private:
    struct Step {
        Ready ready;
        Act act;
    };

    void Tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        if (next_ < static_cast<int>(steps_.size()) && steps_[next_].ready(modal)) {
            // Counted before it runs, and run from a timer of its own: a
            // step that opens a nested modal window lets the following
            // steps run inside it while this timer keeps ticking.
            Act act = steps_[next_++].act;
            QPointer<QWidget> target(modal);
            QTimer::singleShot(0, modal, [act, target] {
                if (target) act(target);
            });
            return;
        }
        // A window the steps cannot close (a wrong step, or a fault under
        // test) is closed after a while so that the test ends and fails.
        if (clock_.elapsed() > 20000) {
            ADD_FAILURE() << "a modal window stayed open; closing it";
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->QDialog::done(-2);
        }
    }

    QTimer timer_;
    QElapsedTimer clock_;
    std::vector<Step> steps_;
    int next_ = 0;
};

}  // namespace corvane::test
