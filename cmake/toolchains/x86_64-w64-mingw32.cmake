# Cross-compiling for 64-bit Windows with mingw-w64 (Debian's posix-thread compilers).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(_corvane_target x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_corvane_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_corvane_target}-g++-posix)
set(CMAKE_RC_COMPILER ${_corvane_target}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_corvane_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests run under Wine. Debian's wine64 package keeps the loader out of PATH.
find_program(CORVANE_WINE64 NAMES wine64 PATHS /usr/lib/wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CORVANE_WINE64}")
