/*
 * Supplies the exception classes' messages and the functions that throw them. A file exception's
 * message joins the file name, a cause text chosen by m_cause and the OS error's text.
 */
#include "afxexcept.h"
#include "port.h"

CException::~CException() = default;

CString CException::GetErrorMessage() const { return "exception"; }

CString CMemoryException::GetErrorMessage() const { return "out of memory"; }

CString CFileException::GetErrorMessage() const {
    static const char* const kCauses[] = {
        "no error",
        "unspecified error",
        "file not found",
        "bad path",
        "too many open files",
        "access denied",
        "invalid file",
        "cannot remove the current directory",
        "directory full",
        "bad seek",
        "hardware I/O error",
        "sharing violation",
        "lock violation",
        "disk full",
        "end of file reached",
    };
    // A cause below zero or past endOfFile takes the genericException entry rather than reading
    // outside the table.
    const char* cause = (m_cause >= 0 && m_cause <= endOfFile) ? kCauses[m_cause] : kCauses[genericException];
    CString message;
    message.Format("%s: %s (%s)", static_cast<LPCSTR>(m_strFileName), cause,
                   static_cast<LPCSTR>(AfxOsErrorText(m_lOsError)));
    return message;
}

// The cause for an OS error code comes from the platform layer's mapping.
int PASCAL CFileException::OsErrorToException(LONG lOsError) { return AfxFileExceptionCause(lOsError); }

void AFXAPI AfxThrowMemoryException() { throw CMemoryException(); }

void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
    throw CFileException(cause, lOsError, lpszFileName);
}
