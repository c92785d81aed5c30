// Build settings shared by every header of the class library.
#pragma once

// The kernel's types and macros come first, so that every header of the
// class library sees the same names (on Windows, windows.h renames functions
// such as MessageBox to their ANSI forms).
#include <windows.h>

// How the layer marks its exports and what each module keeps of its own.
#include <corvane/afxexport.h>

#define AFXAPI
#ifndef PASCAL  // the SDK's own on Windows
#define PASCAL
#endif

// 64-bit file sizes and offsets, as the platform spells them.
typedef long long LONGLONG;
typedef unsigned long long ULONGLONG;
