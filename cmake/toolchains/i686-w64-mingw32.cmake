# Cross-compiling for 32-bit Windows with mingw-w64 (Debian's posix-thread compilers).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(_corvane_target i686-w64-mingw32)
set(CMAKE_C_COMPILER ${_corvane_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_corvane_target}-g++-posix)
set(CMAKE_RC_COMPILER ${_corvane_target}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_corvane_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No emulator: this machine's kernel runs no 32-bit programs. The build is
# inspected (exports and imports), not run.
