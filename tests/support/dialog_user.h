// A user at the screen, for tests that run the system's modal windows (its
// dialogs and their message boxes): each step waits until the window it is
// meant for is the active modal window, then acts on it as a user would.
// Steps may open further modal windows (a message box over a dialog); the
// next step then finds that one. A window that no step closes is closed
// after 20 seconds, with a failure, so that the test ends.
//
// One interface, one implementation per platform: over the toolkit's
// windows on Linux (dialog_user_toolkit.cpp, on the offscreen platform), over
// the dialog manager's windows on Windows (dialog_user_win32.cpp, from a
// thread of its own, as another program would; there a message box is told
// apart from a dialog by its owner, so the dialogs under test run without
// one). Texts are UTF-8; control ids and button results are the platform's
// (IDOK, IDCANCEL, ...).
#pragma once

#include <algorithm>
#include <compare>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace corvane::test {

// A calendar date as a date picker holds it.
struct PickerDate {
    int year = 0, month = 0, day = 0;
    bool operator==(const PickerDate&) const = default;
};

// A rectangle in pixels, in the client area of the window that holds it.
struct PixelRect {
    int x = 0, y = 0, cx = 0, cy = 0;
    auto operator<=>(const PixelRect&) const = default;
};

// One child control as the user sees it: its window class ("Button",
// "Static", "SysDateTimePick32"), id, text (none for a date picker, which
// shows its date: see UserWindow::Date), and place.
struct ShownControl {
    std::string windowClass;
    int id = 0;
    std::string text;
    PixelRect rect;
};

// A control's class, id, text and place, and controls in a fixed order, to
// set a dialog's beside its template's whatever order the windows are kept
// in (the toolkit keeps a group box under the controls it frames).
using ControlShape = std::tuple<std::string, int, std::string, PixelRect>;
inline std::vector<ControlShape> Sorted(std::vector<ControlShape> shapes) {
    std::sort(shapes.begin(), shapes.end());
    return shapes;
}
inline std::vector<ControlShape> SortedShapesOf(const std::vector<ShownControl>& controls) {
    std::vector<ControlShape> shapes;
    for (const ShownControl& c : controls) shapes.emplace_back(c.windowClass, c.id, c.text, c.rect);
    return Sorted(std::move(shapes));
}

// A modal window on the screen: a dialog or a message box.
class UserWindow {
public:
    explicit UserWindow(void* window) : window_(window) {}

    std::string Title() const;
    bool IsVisible() const;
    bool HasCloseBox() const;
    bool IsOwnedBy(const UserWindow& owner) const;
    PixelRect ClientRect() const;

    // The dialog's controls in creation order, and dialog units (of the
    // dialog's font) as pixels.
    std::vector<ShownControl> Controls() const;
    PixelRect DialogUnits(int x, int y, int cx, int cy) const;
    // The ids of the controls that Tab visits, from the focused one on.
    std::vector<int> TabOrder() const;
    int FocusedId() const;
    bool IsDefaultButton(int id) const;

    // A date picker: its date, and whether it shows the long date format
    // with a drop-down calendar.
    PickerDate Date(int id) const;
    void SetDate(int id, PickerDate date);
    bool ShowsLongDateWithCalendar(int id) const;

    // A message box: its text, its icon (MB_ICONINFORMATION, ...; 0 for
    // none) and its buttons' ids.
    std::string Text() const;
    unsigned Icon() const;
    std::vector<int> Buttons() const;

    // The user's commands: a click on a button (of a dialog or a message
    // box), Enter, Esc, and the window's close request.
    void Click(int id);
    void PressEnter();
    void PressEsc();
    void RequestClose();

private:
    void* window_;  // the toolkit's widget, or the window's HWND
};

class DialogUser {
public:
    using Act = std::function<void(UserWindow&)>;

    DialogUser();
    ~DialogUser();
    DialogUser(const DialogUser&) = delete;
    DialogUser& operator=(const DialogUser&) = delete;

    // The next step, on a dialog or on a message box.
    DialogUser& OnDialog(Act act);
    DialogUser& OnMessageBox(Act act);

    int StepsRun() const;
    bool AllStepsRun() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvane::test
