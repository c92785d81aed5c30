// Build settings shared by every header of the class library.
#pragma once

// The kernel's types and macros come first, so that every header of the
// class library sees the same names (on Windows, windows.h renames functions
// such as MessageBox to their ANSI forms).
#include <windows.h>

#if defined(CORVANE_AFX_STATIC)
// The layer is built into the module that uses it: nothing to export, and
// every module has its own copy of everything.
#define CORVANE_AFX_API
#define CORVANE_AFX_MODULE_LOCAL
#else
// What the layer's shared library exports. Everything else stays inside it.
#define CORVANE_AFX_API __attribute__((visibility("default")))

// Compiled into each module separately and never exported, so that every
// module (shared library or program) keeps one of its own.
#define CORVANE_AFX_MODULE_LOCAL __attribute__((visibility("hidden")))
#endif

#define AFXAPI
#ifndef PASCAL  // the SDK's own on Windows
#define PASCAL
#endif

// 64-bit file sizes and offsets, as the platform spells them.
typedef long long LONGLONG;
typedef unsigned long long ULONGLONG;
