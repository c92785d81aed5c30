// How a module marks the functions it exports under their plain, undecorated
// names: on POSIX by default visibility (everything else stays hidden); on
// Windows the module's definition file lists its exports, so the mark is empty.
//
// Part of the kernel layer's own kit, which every platform builds.
#pragma once

#if defined(_WIN32)
#define CORVANE_DLLEXPORT
#else
#define CORVANE_DLLEXPORT __attribute__((visibility("default")))
#endif
