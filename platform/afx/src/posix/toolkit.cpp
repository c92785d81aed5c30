#include "toolkit.h"

#include <QApplication>
#include <QThread>

#include <mutex>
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

    void Set(const std::string& strPlatform) {
        platform = strPlatform;
        argv[0] = program.data();
        argv[1] = option.data();
        argv[2] = platform.data();
        argv[3] = nullptr;
        argc = 3;
    }
};

ApplicationArguments g_arguments;

// One application object per process: threads that need one at the same
// time must not both make it.
std::mutex g_applicationMutex;

}  // namespace

AfxToolkit::AfxToolkit() {
    std::lock_guard<std::mutex> lock(g_applicationMutex);
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        // Widgets need an application for widgets, and live on its thread.
        m_bReady = qobject_cast<QApplication*>(existing) != nullptr &&
                   existing->thread() == QThread::currentThread();
        return;
    }
    const std::string platform = AfxUsablePlatform();
    if (platform.empty()) return;
    g_arguments.Set(platform);
    m_pOwnedApp = std::make_unique<QApplication>(g_arguments.argc, g_arguments.argv);
    m_bReady = true;
}

AfxToolkit::~AfxToolkit() {
    std::lock_guard<std::mutex> lock(g_applicationMutex);
    m_pOwnedApp.reset();
}
