// Opening files to ask what they are, as far as the system uses it (the
// platform declares these in fileapi.h, and its flags and the invalid handle
// beside it; windows.h does not include this header here: include it where
// it is used). CloseHandle (winbase.h) closes the handles.
#pragma once

#include "windef.h"

// CreateFile's sharing, disposition and flags, as far as they are used.
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define OPEN_EXISTING 3
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000
#define INVALID_HANDLE_VALUE ((HANDLE)(~(std::uintptr_t)0))

// Opens an existing file, following links, to ask what it is: only with
// dwDesiredAccess 0 (neither read nor written, so that opening a pipe or a
// device waits for nobody) and OPEN_EXISTING. A directory is opened only
// with FILE_FLAG_BACKUP_SEMANTICS. INVALID_HANDLE_VALUE on failure.
HANDLE WINAPI CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                         LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                         DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);

// What a file handle leads to: a file or directory on a disk, a character
// device (a terminal, /dev/null), a pipe; unknown for anything else.
#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003
DWORD WINAPI GetFileType(HANDLE hFile);

typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;

typedef struct _BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION, *LPBY_HANDLE_FILE_INFORMATION;

// The identity of an open file: its volume's serial number and its index on
// that volume, the same for every name of the file; its size and links.
// Here the times are not filled in (zero) and the serial number is the
// device number folded to 32 bits.
BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation);

#define FILE_NAME_NORMALIZED 0x0
#define VOLUME_NAME_DOS 0x0
// The path of an open file with every link resolved, into lpszFilePath
// (cchFilePath bytes); answers its length, or the size needed (NUL
// included) when it does not fit, or 0 on failure. The platform's answer
// starts with "\\?\"; here it is a plain absolute path.
DWORD WINAPI GetFinalPathNameByHandle(HANDLE hFile, LPSTR lpszFilePath, DWORD cchFilePath, DWORD dwFlags);

// The directory for temporary files, with a separator at its end: $TMPDIR
// here, else /tmp. Answers its length, or the size needed when it does not
// fit nBufferLength, or 0 on failure.
DWORD WINAPI GetTempPath(DWORD nBufferLength, LPSTR lpBuffer);
