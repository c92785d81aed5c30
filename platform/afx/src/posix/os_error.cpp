// Error numbers of POSIX (errno).
#include <cerrno>
#include <cstring>

#include "afxexcept.h"
#include "port.h"

CString AfxOsErrorText(LONG lOsError) { return std::strerror(lOsError); }

// Maps an errno value to a CFileException cause; 0 gives none, and any number not listed gives
// genericException. For example, a sharing lock that AfxOpenOsFile cannot take without blocking
// fails with EWOULDBLOCK, which becomes sharingViolation.
int AfxFileExceptionCause(LONG lOsError) {
    switch (lOsError) {
        case 0:
            return CFileException::none;
        case ENOENT:
            return CFileException::fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return CFileException::badPath;
        case EMFILE:
        case ENFILE:
            return CFileException::tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        // EISDIR, which AfxOpenOsFile answers when the path names a directory, counts as access
        // denied.
        case EISDIR:
        case ETXTBSY:
            return CFileException::accessDenied;
        case EBADF:
            return CFileException::invalidFile;
        case EWOULDBLOCK:
            return CFileException::sharingViolation;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return CFileException::diskFull;
        // EINVAL and ESPIPE come from lseek with a bad offset or on a pipe.
        case EINVAL:
        case ESPIPE:
        case EOVERFLOW:
            return CFileException::badSeek;
        case EIO:
            return CFileException::hardIO;
        default:
            return CFileException::genericException;
    }
}
