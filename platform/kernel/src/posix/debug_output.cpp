// OutputDebugString: on the platform, text for an attached debugger. Here
// each call becomes one line, with the time and the process id in front,
// written where CORVANE_TRACE says: appended to the file it names, or to
// standard error for "-". Unset or empty, the text goes nowhere.
//
// Like a debugger that is not attached, a trace that cannot take the line
// never holds the caller up or sends the line elsewhere: the name is opened
// without following a link and without waiting, and written only when it is
// a regular file (created 0600 when missing), a FIFO that someone reads, or
// a terminal. A full FIFO drops the line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>  // clock_gettime, gmtime_r: POSIX, through the C header
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "debugapi.h"
#include "utf_text.h"

namespace {

constexpr const char* kTraceVariable = "CORVANE_TRACE";

void WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t written = ::write(fd, p, n);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += written;
        n -= static_cast<std::size_t>(written);
    }
}

// "2026-12-12T21:57:13.123Z [4711] ": when and who, so that the lines of
// several processes in one file can be told apart.
std::string LinePrefix() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    char prefix[128];
    std::snprintf(prefix, sizeof prefix, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ [%ld] ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, now.tv_nsec / 1000000,
                  static_cast<long>(::getpid()));
    return prefix;
}

// One event, one line: line breaks and other control characters inside the
// text are written as escapes; a final line break is dropped.
void AppendEscaped(std::string& line, std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (byte < 0x20 && c != '\t') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            line += escape;
        } else {
            line += c;
        }
    }
}

void EmitLine(std::string_view text) noexcept {
    const char* target = std::getenv(kTraceVariable);
    if (target == nullptr || *target == '\0') return;
    try {
        std::string line = LinePrefix();
        AppendEscaped(line, text);
        line += '\n';
        // One write per line: appends of several processes do not interleave.
        if (std::string_view(target) == "-") {
            WriteAll(STDERR_FILENO, line.data(), line.size());
            return;
        }
        // A FIFO without a reader fails here (ENXIO), a link with ELOOP.
        const int fd = ::open(
            target, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) return;
        struct stat info {};
        if (::fstat(fd, &info) == 0 &&
            (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || (S_ISCHR(info.st_mode) && ::isatty(fd))))
            WriteAll(fd, line.data(), line.size());
        ::close(fd);
    } catch (...) {
        // Out of memory: the line is lost, the caller goes on.
    }
}

}  // namespace

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
    if (lpOutputString != nullptr) EmitLine(lpOutputString);
}

void WINAPI OutputDebugStringW(LPCWSTR lpOutputString) {
    if (lpOutputString == nullptr) return;
    const char* target = std::getenv(kTraceVariable);
    if (target == nullptr || *target == '\0') return;  // nothing to convert for
    try {
        EmitLine(corvane::kernel::Utf16ToUtf8(lpOutputString));
    } catch (...) {
        // Out of memory: the line is lost.
    }
}
