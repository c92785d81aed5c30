// What each platform provides to the class library: the one list a port
// works through.
//
// The layer keeps one set of headers (include/) and the code every platform
// shares (src/); each platform implements exactly the functions below in its
// own source folder (src/posix/, src/win32/), chosen by the build. The shared
// code reaches the OS only through them. Error numbers (lOsError, the LONG
// results) are the OS's own: errno on POSIX, GetLastError() on Windows; 0 is
// success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include <corvane/afxexport.h>

#include "afxstr.h"
#include "afxtime.h"
#include "afxver_.h"
#include "afxwnd.h"

// --- Error numbers -------------------------------------------------------------

// The OS's short description of the error number lOsError (no line end).
CString AfxOsErrorText(LONG lOsError);

// The CFileException cause (CFileException::fileNotFound, ...) of the error
// number lOsError; genericException for a number without a cause of its own,
// none for 0. CFileException::OsErrorToException answers it.
int AfxFileExceptionCause(LONG lOsError);

// The error numbers of the two failures the shared code finds itself: an
// operation on a CFile that is not open (EBADF, ERROR_INVALID_HANDLE), and
// Open on a CFile that already is (EBUSY, ERROR_BUSY).
extern const LONG afxOsErrorNotOpen;
extern const LONG afxOsErrorBusy;

// --- Files (CFile, src/file.cpp) --------------------------------------------------
// A file is the OS's descriptor or handle, as CFile keeps it in m_hFile:
// never -1 while open.

// Opens lpszFileName as nOpenFlags asks (CFile::OpenFlags: access, sharing
// mode, modeCreate and modeNoTruncate, modeNoInherit) into *phFile. A null or
// empty name is a missing file; a directory is refused (accessDenied's
// cause). With modeCreate, an existing file is cut only once the sharing mode
// admits this open, so a file that another holds keeps its content, and a
// file that the failed call created is removed again. On failure nothing is
// left open.
LONG AfxOpenOsFile(LPCSTR lpszFileName, UINT nOpenFlags, std::intptr_t* phFile);

// Reads into lpBuf until nCount bytes are in or the file ends (a closed pipe
// is an end); *pnRead gets the count. Calls the OS as often as it takes.
LONG AfxReadOsFile(std::intptr_t hFile, void* lpBuf, std::size_t nCount, std::size_t* pnRead);

// Writes all nCount bytes, however many calls the OS needs (it moves at most
// about 2 GiB per call); a call that writes nothing is a full disk. May start
// handing the written pages to the disk; their errors show at the flush.
LONG AfxWriteOsFile(std::intptr_t hFile, const void* lpBuf, std::size_t nCount);

// Forces what was written to the device. A file that has no device to flush
// to (a console, a pipe) succeeds.
LONG AfxFlushOsFile(std::intptr_t hFile);

// Closes the file in every case; answers the error of writes the OS had
// deferred until then.
LONG AfxCloseOsFile(std::intptr_t hFile);

// Moves the position by lOff from CFile::begin, current or end; *pnPosition
// gets the new position.
LONG AfxSeekOsFile(std::intptr_t hFile, LONGLONG lOff, UINT nFrom, ULONGLONG* pnPosition);

// The file's length, into *pnLength.
LONG AfxGetOsFileLength(std::intptr_t hFile, ULONGLONG* pnLength);

// Cuts or extends (with zeros) the file to nLength bytes. The position is
// left as the OS leaves it: unchanged on POSIX, at most the new length on
// Windows.
LONG AfxSetOsFileLength(std::intptr_t hFile, ULONGLONG nLength);

// Deletes a file or a link (never what a link leads to); a directory, a
// device or a pipe is refused and kept. A null name is a missing file.
LONG AfxRemoveOsFile(LPCSTR lpszFileName);

// --- Memory (CMemFile, src/mem_file.cpp) -------------------------------------------

// Makes the first nSize bytes of a memory file's buffer usable. *ppBuffer
// (nullptr: none yet) spans *pnReserved bytes of addresses; both are updated
// when the buffer has to move or grow. The first nKeep bytes keep their
// content; every other byte that was never written reads as zero. False when
// the memory cannot be had: the buffer is then as it was.
bool AfxGrowPages(BYTE** ppBuffer, std::size_t* pnReserved, std::size_t nKeep, std::size_t nSize);

// Gives back a buffer that AfxGrowPages made (nothing for nullptr).
void AfxFreePages(BYTE* pBuffer, std::size_t nReserved);

// --- The local calendar (CTime, src/time.cpp) ---------------------------------------

// Now, as 64-bit calendar time.
__time64_t AfxCalendarNow();
// The local date and time of a calendar time; all zero where the calendar
// cannot break it down (a year past what it holds).
std::tm AfxCalendarLocalParts(__time64_t time);
// The calendar time of local date and time parts (normalised as mktime
// does); -1 both for an error and for one second before 1970.
__time64_t AfxCalendarFromLocalParts(std::tm& parts);

// --- The module (corvane_afx_module, src/static_module_state.cpp) --------------------

// The instance of the module that this code is compiled into, so every
// module answers its own: on Windows the module's image (its HINSTANCE),
// where FindResource looks for its resources; elsewhere nullptr, as modules
// carry no resource section there.
CORVANE_AFX_MODULE_LOCAL HINSTANCE AfxGetThisModuleInstance();

// --- Windows (CWnd, CDialog, DDX_DateTimeCtrl, src/window.cpp) -----------------------

// The child window of hParent with the control id nID, or nullptr.
HWND AfxFindDlgControl(HWND hParent, int nID);

// The control id of the child window hWnd; 0 for none.
int AfxGetDlgControlId(HWND hWnd);

// A modal message box owned by hOwner (nullptr: none) with the ANSI (GBK)
// texts and an MB_* type; answers the button pressed (IDOK, ...), or 0 when
// no box can be shown (no display).
int AfxShowMessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType);

// Runs dialog modally from the template nIDTemplate of the module state that
// is current, owned by hOwner: its handlers (OnInitDialog, OnOK, OnCancel)
// are called as the user acts, its m_hWnd is set while the window exists.
// Answers the result given to EndDialog, or -1 when the template is not
// found or no window can be shown. An exception thrown by a handler ends the
// run and is thrown again once the window is gone.
int AfxRunModalDialog(CDialog& dialog, UINT nIDTemplate, HWND hOwner);

// Ends the run of a dialog with nResult: pWindow and hWnd are the running
// dialog's window (CDialog::m_pWindow, m_hWnd); nothing when it runs no more.
void AfxEndModalDialog(CDialogWindow* pWindow, HWND hWnd, int nResult);

// Moves the date of the date-time picker hCtrl into value (bSave) or value
// into the picker. FALSE when hCtrl is no date-time picker, or it holds no
// date to take.
BOOL AfxExchangeDate(HWND hCtrl, BOOL bSave, CTime& value);

// --- For the implementations ----------------------------------------------------------

// n rounded up to a multiple of unit; false when that does not fit.
inline bool AfxRoundUp(std::size_t n, std::size_t unit, std::size_t* pResult) {
    const std::size_t r = n % unit;
    if (r == 0) {
        *pResult = n;
        return true;
    }
    if (n > SIZE_MAX - (unit - r)) return false;
    *pResult = n + (unit - r);
    return true;
}
