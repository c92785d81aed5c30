// The user at the screen on Windows: the dialog manager's windows of this
// process, found and driven from a thread of the user's own, as another
// program would drive them. Commands are posted, so that a command that
// opens a message box does not hold the user up; questions are sent and
// answered by the window's own thread inside its modal loop.
#include <windows.h>
//
#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "dialog_user.h"

namespace corvane::test {

namespace {

// How much longer than natively the programs take here: more than 1 under
// emulation (the build says so).
#ifndef CORVANE_TEST_TIME_FACTOR
#define CORVANE_TEST_TIME_FACTOR 1
#endif
// How long the window's thread may take to answer a sent message.
constexpr UINT kAnswerMs = 2000 * CORVANE_TEST_TIME_FACTOR;
// How long a modal window may stay open with no step for it.
constexpr auto kModalLimit = std::chrono::seconds(20 * CORVANE_TEST_TIME_FACTOR);

HWND Hwnd(void* window) { return static_cast<HWND>(window); }

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n, nullptr,
                          nullptr);
    return utf8;
}

std::wstring WindowText(HWND hWnd) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hWnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(hWnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassOf(HWND hWnd) {
    wchar_t sz[64] = {};
    ::GetClassNameW(hWnd, sz, 64);
    return sz;
}

bool IsClass(HWND hWnd, const wchar_t* name) { return ::lstrcmpiW(ClassOf(hWnd).c_str(), name) == 0; }

// The control's place in its dialog's client area.
PixelRect PlaceOf(HWND hDlg, HWND hControl) {
    RECT rect = {};
    ::GetWindowRect(hControl, &rect);
    ::MapWindowPoints(HWND_DESKTOP, hDlg, reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// The message box's text is the static control 0xFFFF, its icon a static
// control with the SS_ICON style.
constexpr int kMessageBoxTextId = 0xFFFF;

// Both are dialogs to the window manager: a message box is told apart by its
// owner, the window that asks (the dialogs under test run without one).
bool IsMessageBoxWindow(HWND hWnd) { return ::GetWindow(hWnd, GW_OWNER) != nullptr; }

struct ModalSearch {
    DWORD process;
    HWND found;
};

// EnumWindows' callback, in the system's calling convention (stdcall on
// 32-bit Windows, which a lambda's function pointer does not have).
BOOL CALLBACK FindModalWindow(HWND hWnd, LPARAM lParam) {
    auto* s = reinterpret_cast<ModalSearch*>(lParam);
    DWORD process = 0;
    ::GetWindowThreadProcessId(hWnd, &process);
    if (process == s->process && IsClass(hWnd, L"#32770") && ::IsWindowVisible(hWnd) &&
        ::IsWindowEnabled(hWnd)) {
        s->found = hWnd;
        return FALSE;
    }
    return TRUE;
}

// The active modal window of this process: a visible and enabled dialog
// (a dialog under a message box is disabled).
HWND ActiveModalWindow() {
    ModalSearch search{::GetCurrentProcessId(), nullptr};
    ::EnumWindows(FindModalWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

std::string UserWindow::Title() const { return Utf8(WindowText(Hwnd(window_))); }

bool UserWindow::IsVisible() const { return ::IsWindowVisible(Hwnd(window_)) != FALSE; }

bool UserWindow::HasCloseBox() const {
    return (::GetWindowLongW(Hwnd(window_), GWL_STYLE) & WS_SYSMENU) != 0;
}

bool UserWindow::IsOwnedBy(const UserWindow& owner) const {
    return ::GetWindow(Hwnd(window_), GW_OWNER) == Hwnd(owner.window_);
}

PixelRect UserWindow::ClientRect() const {
    RECT rect = {};
    ::GetClientRect(Hwnd(window_), &rect);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::vector<ShownControl> UserWindow::Controls() const {
    std::vector<ShownControl> controls;
    for (HWND hChild = ::GetWindow(Hwnd(window_), GW_CHILD); hChild != nullptr;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        const int id = static_cast<short>(::GetDlgCtrlID(hChild));  // IDC_STATIC is 0xFFFF
        std::string windowClass = Utf8(ClassOf(hChild));
        for (const char* known : {"Button", "Static", "SysDateTimePick32"}) {
            if (::lstrcmpiA(windowClass.c_str(), known) == 0) windowClass = known;
        }
        // A date picker's window text is the date it shows.
        const std::string text = windowClass == "SysDateTimePick32" ? "" : Utf8(WindowText(hChild));
        controls.push_back({windowClass, id, text, PlaceOf(Hwnd(window_), hChild)});
    }
    return controls;
}

PixelRect UserWindow::DialogUnits(int x, int y, int cx, int cy) const {
    // Each value on its own, as the dialog manager converts a template's.
    RECT rect = {x, y, cx, cy};
    ::MapDialogRect(Hwnd(window_), &rect);
    return {rect.left, rect.top, rect.right, rect.bottom};
}

std::vector<int> UserWindow::TabOrder() const {
    std::vector<int> ids;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    const HWND hDlg = Hwnd(window_);
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(hDlg, nullptr), &info) || info.hwndFocus == nullptr)
        return ids;
    HWND hControl = info.hwndFocus;
    while (::GetParent(hControl) != hDlg && ::GetParent(hControl) != nullptr)
        hControl = ::GetParent(hControl);
    HWND h = hControl;
    do {
        ids.push_back(static_cast<short>(::GetDlgCtrlID(h)));
        h = ::GetNextDlgTabItem(hDlg, h, FALSE);
    } while (h != nullptr && h != hControl && ids.size() < 64);
    return ids;
}

int UserWindow::FocusedId() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(Hwnd(window_), nullptr), &info) ||
        info.hwndFocus == nullptr)
        return 0;
    HWND hControl = info.hwndFocus;
    while (::GetParent(hControl) != Hwnd(window_) && ::GetParent(hControl) != nullptr)
        hControl = ::GetParent(hControl);
    return static_cast<short>(::GetDlgCtrlID(hControl));
}

bool UserWindow::IsDefaultButton(int id) const {
    const HWND hButton = ::GetDlgItem(Hwnd(window_), id);
    return hButton != nullptr && (::GetWindowLongW(hButton, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

PickerDate UserWindow::Date(int id) const {
    SYSTEMTIME st = {};
    if (::SendMessageW(::GetDlgItem(Hwnd(window_), id), DTM_GETSYSTEMTIME, 0,
                       reinterpret_cast<LPARAM>(&st)) != GDT_VALID)
        return {};
    return {st.wYear, st.wMonth, st.wDay};
}

void UserWindow::SetDate(int id, PickerDate date) {
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(date.year);
    st.wMonth = static_cast<WORD>(date.month);
    st.wDay = static_cast<WORD>(date.day);
    ::SendMessageW(::GetDlgItem(Hwnd(window_), id), DTM_SETSYSTEMTIME, GDT_VALID,
                   reinterpret_cast<LPARAM>(&st));
}

bool UserWindow::ShowsLongDateWithCalendar(int id) const {
    const LONG style = ::GetWindowLongW(::GetDlgItem(Hwnd(window_), id), GWL_STYLE);
    return (style & DTS_LONGDATEFORMAT) != 0 && (style & DTS_UPDOWN) == 0;
}

std::string UserWindow::Text() const {
    const HWND hText = ::GetDlgItem(Hwnd(window_), kMessageBoxTextId);
    return hText != nullptr ? Utf8(WindowText(hText)) : std::string();
}

unsigned UserWindow::Icon() const {
    HICON hShown = nullptr;
    for (HWND hChild = ::GetWindow(Hwnd(window_), GW_CHILD); hChild != nullptr;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        if (IsClass(hChild, L"Static") && (::GetWindowLongW(hChild, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            ::IsWindowVisible(hChild))
            hShown = reinterpret_cast<HICON>(::SendMessageW(hChild, STM_GETICON, 0, 0));
    }
    if (hShown == nullptr) return 0;
    // The system's icons are shared: the box shows the very same handle.
    const struct {
        WORD id;  // IDI_INFORMATION and so on
        unsigned type;
    } icons[] = {{32516, MB_ICONINFORMATION},
                 {32515, MB_ICONWARNING},
                 {32513, MB_ICONERROR},
                 {32514, MB_ICONQUESTION}};
    for (const auto& icon : icons) {
        if (::LoadIconW(nullptr, MAKEINTRESOURCEW(icon.id)) == hShown) return icon.type;
    }
    return ~0u;  // an icon, but none of the system's
}

std::vector<int> UserWindow::Buttons() const {
    std::vector<int> ids;
    for (HWND hChild = ::GetWindow(Hwnd(window_), GW_CHILD); hChild != nullptr;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        if (IsClass(hChild, L"Button") && ::IsWindowVisible(hChild)) ids.push_back(::GetDlgCtrlID(hChild));
    }
    return ids;
}

void UserWindow::Click(int id) { ::PostMessageW(::GetDlgItem(Hwnd(window_), id), BM_CLICK, 0, 0); }

void UserWindow::PressEnter() {
    ::PostMessageW(Hwnd(window_), WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageW(Hwnd(window_), WM_KEYUP, VK_RETURN, 0xC0000001);
}

void UserWindow::PressEsc() {
    ::PostMessageW(Hwnd(window_), WM_KEYDOWN, VK_ESCAPE, 1);
    ::PostMessageW(Hwnd(window_), WM_KEYUP, VK_ESCAPE, 0xC0000001);
}

void UserWindow::RequestClose() { ::PostMessageW(Hwnd(window_), WM_SYSCOMMAND, SC_CLOSE, 0); }

struct DialogUser::Impl {
    struct Step {
        bool messageBox;
        Act act;
    };

    Impl() : thread([this] { Run(); }) {}
    ~Impl() {
        stop = true;
        thread.join();
    }

    void Add(bool messageBox, Act act) {
        std::lock_guard<std::mutex> lock(mutex);
        steps.push_back({messageBox, std::move(act)});
    }

    // Each step runs once the active modal window is of its kind.
    void Run() {
        const auto started = std::chrono::steady_clock::now();
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const HWND hWnd = ActiveModalWindow();
            if (hWnd == nullptr) continue;
            Step step;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (next < static_cast<int>(steps.size())) step = steps[static_cast<std::size_t>(next)];
            }
            if (step.act != nullptr && step.messageBox == IsMessageBoxWindow(hWnd)) {
                // The window's thread answers a sent message once it waits in
                // its modal loop again: the command that made the window
                // active (a message box's answer) is then handled in full.
                if (!::SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerMs, nullptr) ||
                    ActiveModalWindow() != hWnd)
                    continue;
                ++next;
                UserWindow window(hWnd);
                step.act(window);
                AwaitPosted(hWnd);
                continue;
            }
            if (std::chrono::steady_clock::now() - started > kModalLimit) {
                ADD_FAILURE() << "a modal window stayed open; closing it";
                ::PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        }
    }

    // Waits until the window's thread has handled what the step posted: a
    // thread handles the messages sent to it before each posted message it
    // takes, so each round trip of a sent message lets one posted message
    // through. A step posts two at most (a key's press and release).
    static void AwaitPosted(HWND hWnd) {
        for (int i = 0; i < 3; ++i) {
            if (!::SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerMs, nullptr)) return;  // gone
        }
    }

    std::mutex mutex;
    std::vector<Step> steps;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::thread thread;  // last: it starts once the rest is made
};

DialogUser::DialogUser() : impl_(std::make_unique<Impl>()) {}

DialogUser::~DialogUser() = default;

DialogUser& DialogUser::OnDialog(Act act) {
    impl_->Add(false, std::move(act));
    return *this;
}

DialogUser& DialogUser::OnMessageBox(Act act) {
    impl_->Add(true, std::move(act));
    return *this;
}

int DialogUser::StepsRun() const { return impl_->next; }

bool DialogUser::AllStepsRun() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->next == static_cast<int>(impl_->steps.size());
}

}  // namespace corvane::test
