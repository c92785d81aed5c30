// Error numbers of Windows (GetLastError).
#include <corvane/errors.h>
#include <windows.h>

#include <string>

#include "afxexcept.h"
#include "port.h"

// Answers the kernel's text for the error as a CString built from the text's bytes and length.
CString AfxOsErrorText(LONG lOsError) {
    const std::string text = corvane::kernel::SystemErrorText(static_cast<DWORD>(lOsError));
    return CString(text.data(), static_cast<int>(text.size()));
}

// Folds Windows error numbers into CFileException causes; several numbers share one cause, and any
// number not listed becomes genericException.
int AfxFileExceptionCause(LONG lOsError) {
    switch (lOsError) {
        case NO_ERROR:
            return CFileException::none;
        case ERROR_FILE_NOT_FOUND:
            return CFileException::fileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_INVALID_DRIVE:
            return CFileException::badPath;
        case ERROR_TOO_MANY_OPEN_FILES:
            return CFileException::tooManyOpenFiles;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_DIRECTORY:
            return CFileException::accessDenied;
        // afxOsErrorNotOpen is this number, so operating on a file that is not open reads as
        // invalidFile.
        case ERROR_INVALID_HANDLE:
            return CFileException::invalidFile;
        case ERROR_CURRENT_DIRECTORY:
            return CFileException::removeCurrentDir;
        case ERROR_CANNOT_MAKE:
            return CFileException::directoryFull;
        case ERROR_SEEK:
        case ERROR_NEGATIVE_SEEK:
            return CFileException::badSeek;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
            return CFileException::hardIO;
        case ERROR_SHARING_VIOLATION:
            return CFileException::sharingViolation;
        case ERROR_LOCK_VIOLATION:
            return CFileException::lockViolation;
        // AfxWriteOsFile also answers ERROR_DISK_FULL when a write moves no bytes.
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return CFileException::diskFull;
        // AfxReadOsFile takes this number as a plain end of file and reports no error for it.
        case ERROR_HANDLE_EOF:
            return CFileException::endOfFile;
        default:
            return CFileException::genericException;
    }
}
