// GetLastError, SetLastError and FormatMessage: one last error per thread.
#include "last_error.h"

#include <cerrno>
#include <cstring>

#include "winbase.h"

namespace {

// Each thread has its own code and text, so a failure in one thread never changes what another
// reads.
thread_local DWORD lastError = 0;
// The system's own words for lastError when it was set with them; empty
// when it was set by code only.
thread_local std::string lastReason;

// The Win32 code that an errno value stands for, as the platform's own
// functions would report the same failure.
DWORD Win32ErrorOf(int nErrno) {
    // Several errnos share one code, e.g. EACCES, EPERM and EISDIR all give ERROR_ACCESS_DENIED;
    // any errno not listed becomes ERROR_GEN_FAILURE.
    switch (nErrno) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case EBUSY:
        case EWOULDBLOCK:
            return ERROR_SHARING_VIOLATION;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Fixed texts for a few codes; null for the others, so FormatMessage answers 0 and SystemErrorText
// falls back to "error N".
const char* CodeText(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS:
            return "The operation completed successfully.";
        case ERROR_FILE_NOT_FOUND:
            return "The system cannot find the file specified.";
        case ERROR_PATH_NOT_FOUND:
            return "The system cannot find the path specified.";
        case ERROR_ACCESS_DENIED:
            return "Access is denied.";
        case ERROR_DISK_FULL:
            return "There is not enough space on the disk.";
        case ERROR_INVALID_PARAMETER:
            return "The parameter is incorrect.";
        case ERROR_MOD_NOT_FOUND:
            return "The specified module could not be found.";
        case ERROR_PROC_NOT_FOUND:
            return "The specified procedure could not be found.";
        default:
            return nullptr;
    }
}

}  // namespace

namespace corvane::kernel {

// Code and reason are stored together, so a later SetLastError without text clears the reason of
// an earlier failure.
void SetLastErrorWithReason(DWORD dwCode, std::string reason) {
    lastError = dwCode;
    lastReason = std::move(reason);
}

void SetLastErrorFromErrno(int nErrno) {
    // The reason is strerror's text for the errno, shown instead of the code's fixed text while
    // this code is still the last error.
    SetLastErrorWithReason(Win32ErrorOf(nErrno), std::strerror(nErrno));
}

}  // namespace corvane::kernel

DWORD WINAPI GetLastError() { return lastError; }

void WINAPI SetLastError(DWORD dwErrCode) { corvane::kernel::SetLastErrorWithReason(dwErrCode, {}); }

DWORD WINAPI FormatMessage(DWORD dwFlags, LPCVOID /*lpSource*/, DWORD dwMessageId, DWORD /*dwLanguageId*/,
                           LPSTR lpBuffer, DWORD nSize, void* /*Arguments*/) {
    // Only system messages are formatted; source, language and inserts are ignored.
    if ((dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || lpBuffer == nullptr) return 0;
    // The stored reason applies only while the requested code is the thread's last error: after an
    // ENOENT failure, ERROR_FILE_NOT_FOUND shows strerror's text, but ERROR_ACCESS_DENIED gets its
    // fixed text.
    const char* text =
        dwMessageId == lastError && !lastReason.empty() ? lastReason.c_str() : CodeText(dwMessageId);
    if (text == nullptr) return 0;
    const std::size_t length = std::strlen(text);
    // A text that does not fit with its NUL gives 0 and writes nothing; the answer excludes the
    // NUL.
    if (length >= nSize) return 0;
    std::memcpy(lpBuffer, text, length + 1);
    return static_cast<DWORD>(length);
}
