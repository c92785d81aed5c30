// The registry: HKEY_CLASSES_ROOT and HKEY_CURRENT_USER, each kept in a file of
// its own (see README.md: CORVANE_REGISTRY names the registrations' file,
// CORVANE_USER_REGISTRY the user's; <corvane/registry.h> answers which file).
// Keys hold subkeys and string values; the unnamed value of a key is its
// default value. Key and value names are matched without regard to ASCII case
// and keep the case they were created with. Texts are UTF-8. The functions
// answer Win32 error codes (ERROR_SUCCESS...).
//
// Every change is one locked read-modify-replace of the file, so concurrent
// writers (threads or processes) never lose each other's keys. A file that
// cannot be read answers ERROR_REGISTRY_IO_FAILED; a file that is not a
// registry answers ERROR_REGISTRY_CORRUPT and is never written over.
#pragma once

#include "wtypes.h"

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef LONG LSTATUS;
struct _FILETIME;
struct _SECURITY_ATTRIBUTES;

#define WINREGAPI extern "C" CORVANE_DLLEXPORT

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))

// Access rights (accepted and not enforced).
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
#define REG_OPTION_NON_VOLATILE 0x0

#define REG_CREATED_NEW_KEY 0x1
#define REG_OPENED_EXISTING_KEY 0x2

// Value types. Only strings are kept.
#define REG_NONE 0
#define REG_SZ 1

// Opens lpSubKey below hKey ("A\B\C", or "" for hKey itself), creating what is
// missing. Close the result with RegCloseKey.
WINREGAPI LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                                         DWORD dwOptions, REGSAM samDesired,
                                         const _SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                                         LPDWORD lpdwDisposition);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
WINREGAPI LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                       PHKEY phkResult);
WINREGAPI LSTATUS WINAPI RegCloseKey(HKEY hKey);

// Sets a REG_SZ value (lpValueName null or "" is the default value). lpData
// holds cbData bytes of text; a terminating NUL, if counted, is not kept.
WINREGAPI LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                        const BYTE* lpData, DWORD cbData);
// Reads a value: the type into *lpType, the text and a NUL into lpData, its size
// (NUL included) into *lpcbData. ERROR_MORE_DATA, with the size needed, when
// lpData is too small; with lpData null only the size is answered.
// ERROR_FILE_NOT_FOUND when there is no such value.
WINREGAPI LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                          LPBYTE lpData, LPDWORD lpcbData);
// The dwIndex-th subkey's name (in the order of creation) into lpName of
// *lpcchName characters (NUL included); *lpcchName becomes the name's length.
// ERROR_NO_MORE_ITEMS past the last, ERROR_MORE_DATA when lpName is too small.
WINREGAPI LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                                       LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                                       _FILETIME* lpftLastWriteTime);
// The dwIndex-th value's name, as RegEnumKeyExA does for keys (the default value
// is named ""); the type and data as RegQueryValueExA answers them.
WINREGAPI LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                                       LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
WINREGAPI LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some).
WINREGAPI LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
// Deletes lpSubKey with everything below it; with lpSubKey null or "", the
// values and subkeys of hKey itself.
WINREGAPI LSTATUS WINAPI RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey);

// Sets the default value of lpSubKey (created when missing).
WINREGAPI LSTATUS WINAPI RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD cbData);

// The system is built for the ANSI character set: the generic names are the A forms.
#define RegCreateKeyEx RegCreateKeyExA
#define RegOpenKeyEx RegOpenKeyExA
#define RegSetValueEx RegSetValueExA
#define RegQueryValueEx RegQueryValueExA
#define RegEnumKeyEx RegEnumKeyExA
#define RegEnumValue RegEnumValueA
#define RegDeleteValue RegDeleteValueA
#define RegDeleteKey RegDeleteKeyA
#define RegDeleteTree RegDeleteTreeA
#define RegSetValue RegSetValueA
