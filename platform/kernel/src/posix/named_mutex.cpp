// Named mutexes: a lock file per name in the user's lock directory, taken
// with an advisory lock, so that they are shared by every process of the
// user and released by the system when an owner dies.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "handles.h"
#include "safe_files.h"
#include "user_directories.h"
#include "fileapi.h"
#include "winbase.h"

using corvane::kernel::KernelObject;
using corvane::kernel::UniqueFd;

namespace {

struct NamedMutex : KernelObject {
    UniqueFd fd;
    bool owned = false;
};

NamedMutex* MutexOf(HANDLE hHandle) {
    if (hHandle == nullptr || hHandle == INVALID_HANDLE_VALUE) return nullptr;
    return dynamic_cast<NamedMutex*>(static_cast<KernelObject*>(hHandle));
}

// The lock file of a name: bytes other than letters, digits, "-", "_" and "." as %XX.
std::string LockFileOf(const std::string& dir, LPCSTR lpName) {
    std::string file = dir + "/mutex-";
    for (const char* p = lpName; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.') {
            file += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            file += escaped;
        }
    }
    return file;
}

bool TryLock(NamedMutex& mutex, bool wait) {
    while (::flock(mutex.fd.get(), LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno != EINTR) return false;
    }
    mutex.owned = true;
    return true;
}

}  // namespace

HANDLE WINAPI CreateMutex(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
    if (lpName == nullptr || *lpName == '\0') return nullptr;  // only named mutexes cross processes
    const std::string dir = corvane::kernel::UserLockDirectory();
    if (dir.empty()) return nullptr;
    auto* mutex = new NamedMutex;
    mutex->fd =
        UniqueFd(::open(LockFileOf(dir, lpName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!mutex->fd.valid()) {
        delete mutex;
        return nullptr;
    }
    // As on the platform, asking for ownership never waits: a mutex another
    // owns is opened without it.
    if (bInitialOwner) TryLock(*mutex, false);
    return static_cast<KernelObject*>(mutex);
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    NamedMutex* mutex = MutexOf(hHandle);
    if (mutex == nullptr) return WAIT_FAILED;
    if (mutex->owned) return WAIT_OBJECT_0;
    if (dwMilliseconds == INFINITE) return TryLock(*mutex, true) ? WAIT_OBJECT_0 : WAIT_FAILED;
    // A bounded wait tries again every few milliseconds.
    for (DWORD waited = 0;; waited += 5) {
        if (TryLock(*mutex, false)) return WAIT_OBJECT_0;
        if (errno != EWOULDBLOCK) return WAIT_FAILED;
        if (waited >= dwMilliseconds) return WAIT_TIMEOUT;
        ::poll(nullptr, 0, 5);
    }
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
    NamedMutex* mutex = MutexOf(hMutex);
    if (mutex == nullptr || !mutex->owned) return FALSE;
    mutex->owned = false;
    return ::flock(mutex->fd.get(), LOCK_UN) == 0 ? TRUE : FALSE;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    if (hObject == nullptr || hObject == INVALID_HANDLE_VALUE) return FALSE;
    delete static_cast<KernelObject*>(hObject);  // closing a mutex's lock file releases it
    return TRUE;
}
