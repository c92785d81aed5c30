// The class library's exceptions.
//
// They are thrown by value and caught by reference (catch (CFileException&
// e)); the platform throws pointers that the catcher deletes, which leaks on
// every path that forgets to. Nothing else differs.
#pragma once

#include "afxstr.h"

class CORVANE_AFX_API CException {
public:
    CException() = default;
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
    virtual ~CException();
    // A short English description, for logs and tests.
    virtual CString GetErrorMessage() const;
};

// Memory could not be had.
class CORVANE_AFX_API CMemoryException : public CException {
public:
    CString GetErrorMessage() const override;
};

// A file could not be opened, read, written or closed.
class CORVANE_AFX_API CFileException : public CException {
public:
    enum {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    CFileException() = default;
    CFileException(int cause, LONG lOsError, LPCSTR lpszFileName)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName) {}
    CString GetErrorMessage() const override;

    // The cause that an operating-system error number (errno; GetLastError on Windows) stands for.
    static int PASCAL OsErrorToException(LONG lOsError);

    int m_cause = none;
    LONG m_lOsError = 0;  // the operating system's error number (errno; GetLastError on Windows)
    CString m_strFileName;
};

// Throws CMemoryException.
[[noreturn]] CORVANE_AFX_API void AFXAPI AfxThrowMemoryException();
// Throws CFileException.
[[noreturn]] CORVANE_AFX_API void AFXAPI AfxThrowFileException(int cause, LONG lOsError = -1,
                                                               LPCSTR lpszFileName = nullptr);
