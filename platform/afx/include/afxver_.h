// Build settings shared by every header of the class library.
#pragma once

#include <windef.h>

// What the layer's shared library exports. Everything else stays inside it.
#define CORVANE_AFX_API __attribute__((visibility("default")))

// Compiled into each module separately and never exported, so that every
// module (shared library or program) keeps one of its own.
#define CORVANE_AFX_MODULE_LOCAL __attribute__((visibility("hidden")))

#define AFXAPI
#define PASCAL

// 64-bit file sizes and offsets, as the platform spells them.
typedef long long LONGLONG;
typedef unsigned long long ULONGLONG;
