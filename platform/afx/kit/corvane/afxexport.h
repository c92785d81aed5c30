// How the class library marks what its shared library exports and what each
// module keeps a copy of its own.
//
// CORVANE_AFX_API           the layer's exported classes and functions.
// CORVANE_AFX_MODULE_LOCAL  what is compiled into each module separately and
//                           never exported, so that every module (shared
//                           library or program) keeps one of its own.
//
// Where the layer is a static library built into the module that uses it
// (CORVANE_AFX_STATIC, on Windows), there is nothing to export and every
// module has its own copy of everything: both marks are empty.
#pragma once

#if defined(CORVANE_AFX_STATIC)
#define CORVANE_AFX_API
#define CORVANE_AFX_MODULE_LOCAL
#else
#define CORVANE_AFX_API __attribute__((visibility("default")))
#define CORVANE_AFX_MODULE_LOCAL __attribute__((visibility("hidden")))
#endif
