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
