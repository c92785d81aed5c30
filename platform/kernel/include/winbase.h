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

// The last error code of the calling thread, as the module functions above set
// it when they fail: ERROR_MOD_NOT_FOUND (the module or one it needs cannot be
// loaded), ERROR_PROC_NOT_FOUND (no such export), ERROR_INVALID_PARAMETER.
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD dwErrCode);

#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_MOD_NOT_FOUND
#define ERROR_MOD_NOT_FOUND 126L
#endif
#ifndef ERROR_PROC_NOT_FOUND
#define ERROR_PROC_NOT_FOUND 127L
#endif

#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000

// The text of a system error code (only FORMAT_MESSAGE_FROM_SYSTEM, with
// FORMAT_MESSAGE_IGNORE_INSERTS, into the caller's buffer of nSize chars).
// For the calling thread's last failed LoadLibrary, ERROR_MOD_NOT_FOUND reads
// as the dynamic loader's own reason. Answers the length written without the
// terminating NUL, or 0 (an unknown code, a buffer too small).
DWORD WINAPI FormatMessage(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                           LPSTR lpBuffer, DWORD nSize, void* Arguments);
