#include "toolkit.h"

#include <QApplication>
#include <QThread>

#include <string>

namespace {

// The arguments the application object keeps referring to while it lives:
// the program name and the platform plugin chosen for it.
struct ApplicationArguments {
    std::string program = "corvane";
    std::string option = "-platform";
    std::string platform;
    char* argv[4] = {};
    int argc = 0;

    void Set(const char* pszPlatform) {
        platform = pszPlatform;
        argv[0] = program.data();
        argv[1] = option.data();
        argv[2] = platform.data();
        argv[3] = nullptr;
        argc = 3;
    }
};

ApplicationArguments g_arguments;

}  // namespace

AfxToolkit::AfxToolkit() {
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        // Widgets need an application for widgets, and live on its thread.
        m_bReady = qobject_cast<QApplication*>(existing) != nullptr &&
                   existing->thread() == QThread::currentThread();
        return;
    }
    const char* platform = AfxUsablePlatform();
    if (*platform == '\0') return;
    g_arguments.Set(platform);
    m_pOwnedApp = std::make_unique<QApplication>(g_arguments.argc, g_arguments.argv);
    m_bReady = true;
}

AfxToolkit::~AfxToolkit() = default;
