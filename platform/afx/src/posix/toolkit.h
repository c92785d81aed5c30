// The toolkit's application object for the windows of one call.
#pragma once

#include <memory>
#include <string>

class QApplication;

// Makes sure a QApplication exists on the calling thread for as long as this
// object lives. One that already exists (made by the program, or by an
// enclosing window's run) is used as it is; otherwise one is made here and
// removed again by the destructor, after the call's windows are gone.
class AfxToolkit {
public:
    AfxToolkit();
    ~AfxToolkit();
    AfxToolkit(const AfxToolkit&) = delete;
    AfxToolkit& operator=(const AfxToolkit&) = delete;

    // FALSE when no window can be shown: no display, a display that cannot be
    // reached, or an application object that lives on another thread or is
    // not one for widgets.
    bool IsReady() const { return m_bReady; }

private:
    std::unique_ptr<QApplication> m_pOwnedApp;
    bool m_bReady = false;
};

// The platform plugin the toolkit can start with here, or an empty text when
// none: QT_QPA_PLATFORM when it names a plugin that is installed and, for a
// windowing system, a display socket that answers; otherwise X11 through
// DISPLAY or Wayland through WAYLAND_DISPLAY, whichever answers first.
std::string AfxUsablePlatform();
