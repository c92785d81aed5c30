// Base types and calling conventions of the Win32 API, as the system's code
// spells them.
#pragma once

#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef int INT;
typedef unsigned int UINT;
typedef char CHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef void* LPVOID;
// The system is built for the ANSI character set: TCHAR is char.
typedef CHAR TCHAR;
typedef LPCSTR LPCTSTR;
typedef LPSTR LPTSTR;
typedef const void* LPCVOID;
// Wide characters are UTF-16 code units, as OLECHAR is.
typedef char16_t WCHAR;
typedef const WCHAR* LPCWSTR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// The standard calling convention of exported functions: the callee removes
// its arguments on 32-bit Windows; elsewhere the platform's default.
#if defined(_WIN32) && !defined(_WIN64)
#define WINAPI __stdcall
#else
#define WINAPI
#endif
#define CALLBACK WINAPI
#define APIENTRY WINAPI

// A loaded module and the address of one of its exports. FARPROC returns
// nothing here (the platform's returns INT_PTR): callers always cast it to the
// export's real type, and compilers accept that cast from void (*)() without a
// warning.
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef void(WINAPI* FARPROC)();

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// A kernel object (here: a named mutex). NULL when it could not be made.
typedef void* HANDLE;
struct _SECURITY_ATTRIBUTES;
typedef _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
