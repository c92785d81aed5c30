// Files and loadable modules of the Win32 kernel, as far as the system uses them.
#pragma once

#include "windef.h"

// Copies the file lpExistingFileName to lpNewFileName. When bFailIfExists is
// FALSE an existing target is replaced; when TRUE the call fails instead.
// Answers TRUE on success, FALSE when the source cannot be read or the target
// cannot be written (a partly written target is removed again).
BOOL WINAPI CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);

// Deletes a file. Answers FALSE when it does not exist or cannot be removed.
BOOL WINAPI DeleteFile(LPCSTR lpFileName);

// Loads a module. A name without a directory separator is looked for through
// the system's standard library search; a name ending in ".dll" (any case)
// loads the ".so" of the same base name. Answers nullptr when the module
// cannot be loaded.
HMODULE WINAPI LoadLibrary(LPCSTR lpLibFileName);

// The address of the export lpProcName of hModule, or nullptr.
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

// Releases one reference to a module loaded with LoadLibrary.
BOOL WINAPI FreeLibrary(HMODULE hLibModule);

// The last error code of the calling thread, as the functions of this header
// and of fileapi.h set it when they fail: for the module functions
// ERROR_MOD_NOT_FOUND (the module or one it needs cannot be loaded),
// ERROR_PROC_NOT_FOUND (no such export), ERROR_INVALID_PARAMETER; for the
// file functions the code of what the system reported (no such file or
// directory, access denied, the disk full, and so on).
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD dwErrCode);

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_PATH_NOT_FOUND
#define ERROR_PATH_NOT_FOUND 3L
#endif
#ifndef ERROR_TOO_MANY_OPEN_FILES
#define ERROR_TOO_MANY_OPEN_FILES 4L
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_NOT_ENOUGH_MEMORY
#define ERROR_NOT_ENOUGH_MEMORY 8L
#endif
#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_WRITE_PROTECT
#define ERROR_WRITE_PROTECT 19L
#endif
#ifndef ERROR_GEN_FAILURE
#define ERROR_GEN_FAILURE 31L
#endif
#ifndef ERROR_SHARING_VIOLATION
#define ERROR_SHARING_VIOLATION 32L
#endif
#ifndef ERROR_FILE_EXISTS
#define ERROR_FILE_EXISTS 80L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_MOD_NOT_FOUND
#define ERROR_MOD_NOT_FOUND 126L
#endif
#ifndef ERROR_PROC_NOT_FOUND
#define ERROR_PROC_NOT_FOUND 127L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif

#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000

// The text of a system error code (only FORMAT_MESSAGE_FROM_SYSTEM, with
// FORMAT_MESSAGE_IGNORE_INSERTS, into the caller's buffer of nSize chars).
// The calling thread's last error reads as the system's own words for it:
// after a failed LoadLibrary, ERROR_MOD_NOT_FOUND is the dynamic loader's
// reason; after a failed file function, the system's text for its error. Answers the length written without
// the terminating NUL, or 0 (an unknown code, a buffer too small).
DWORD WINAPI FormatMessage(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                           LPSTR lpBuffer, DWORD nSize, void* Arguments);

// MoveFileEx: replace an existing target; do not return before the move is on disk.
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008

// Moves (renames) lpExistingFileName to lpNewFileName within one volume.
// With MOVEFILE_REPLACE_EXISTING an existing target file is replaced in one
// step: readers see the old file or the new one, never a mix. A target that
// is a directory or a device, or that another program holds open with
// exclusive or deny-write sharing, is refused (FALSE) and stays as it was.
// With MOVEFILE_WRITE_THROUGH the call returns only once the move (and here
// also the moved file's data) is on disk.
BOOL WINAPI MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);

// Makes a name for a temporary file: lpPathName, a separator, the first three
// characters of lpPrefixString, a number in hexadecimal and ".TMP", written to
// lpTempFileName (MAX_PATH bytes). When uUnique is 0 the file is created,
// empty, under the first number whose name is free (the answer), so that no
// two callers get the same name; otherwise the name is formed from uUnique
// and nothing is created. Answers 0 on failure (no such directory, no right,
// a name longer than MAX_PATH).
UINT WINAPI GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);

// The full path of lpFileName: relative to the current directory, with "."
// and ".." resolved by their names (links are not followed). Writes it to
// lpBuffer when nBufferLength bytes hold it and its NUL, and answers its
// length; otherwise answers the size needed, NUL included, and writes
// nothing. *lpFilePart (when given) points at the last component in
// lpBuffer, or is nullptr when the path ends in a separator. 0 on failure.
DWORD WINAPI GetFullPathName(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);

// WaitForSingleObject's time-out and answers.
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED 0xFFFFFFFF

// Opens the named mutex lpName, shared by every process of this user that
// opens the same name, creating it when it does not exist yet; with
// bInitialOwner owned at once when nobody owns it (never waiting).
// lpMutexAttributes is not used. nullptr on failure.
HANDLE WINAPI CreateMutex(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);

// Waits until the mutex is free and takes it: WAIT_OBJECT_0; WAIT_TIMEOUT
// when dwMilliseconds passed first (0 only tries); WAIT_FAILED for a bad handle.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

// Gives up a mutex taken with WaitForSingleObject. FALSE when not owned.
BOOL WINAPI ReleaseMutex(HANDLE hMutex);

// Closes a handle (a mutex still owned is released).
BOOL WINAPI CloseHandle(HANDLE hObject);
