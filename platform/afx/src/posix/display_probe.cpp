// Whether the toolkit can start a platform plugin here, checked before the
// toolkit is asked: the toolkit ends the process when its platform plugin
// cannot start, and the system's windows must fail instead.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Connects to a local stream socket; abstract names start with '@'.
bool SocketAnswers(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    if (path[0] == '@') address.sun_path[0] = '\0';
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return connected;
}

// An X display: a local one (":N", ":N.S", "unix:N") is probed on its
// socket; a display on another host cannot be probed cheaply and is trusted.
bool XDisplayAnswers() {
    std::string display = Env("DISPLAY");
    if (display.empty()) return false;
    std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    std::string host = display.substr(0, colon);
    if (!host.empty() && host != "unix") return true;
    std::string number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    std::string socket = "/tmp/.X11-unix/X" + number;
    return SocketAnswers(socket) || SocketAnswers("@" + socket);
}

bool WaylandDisplayAnswers() {
    std::string display = Env("WAYLAND_DISPLAY");
    if (display.empty()) return false;
    if (display[0] == '/') return SocketAnswers(display);
    std::string runtimeDir = Env("XDG_RUNTIME_DIR");
    return !runtimeDir.empty() && SocketAnswers(runtimeDir + "/" + display);
}

bool PluginInstalled(const QString& name) {
    QStringList directories = QString::fromLocal8Bit(Env("QT_PLUGIN_PATH")).split(':', Qt::SkipEmptyParts);
    directories << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    for (const QString& directory : directories) {
        if (::access(QString(directory + "/platforms/libq" + name + ".so").toLocal8Bit().constData(), R_OK) ==
            0)
            return true;
    }
    return false;
}

bool PlatformUsable(const QString& name) {
    if (name.isEmpty() || !PluginInstalled(name)) return false;
    if (name == "xcb") return XDisplayAnswers();
    if (name.startsWith("wayland")) return WaylandDisplayAnswers();
    return true;  // offscreen, minimal, vnc and the like need no display server
}

}  // namespace

std::string AfxUsablePlatform() {
    std::string chosen;
    std::string requested = Env("QT_QPA_PLATFORM");
    if (!requested.empty()) {
        // "name[:options][;name...]": the toolkit tries the names in order.
        for (const QString& entry : QString::fromLocal8Bit(requested).split(';', Qt::SkipEmptyParts)) {
            if (PlatformUsable(entry.section(':', 0, 0))) {
                chosen = entry.toStdString();
                break;
            }
        }
        return chosen;
    }
    if (PlatformUsable("xcb")) {
        chosen = "xcb";
    } else if (PlatformUsable("wayland")) {
        chosen = "wayland";
    }
    return chosen;
}
