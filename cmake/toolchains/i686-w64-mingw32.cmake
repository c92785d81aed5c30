# Cross-compiling for 32-bit Windows with mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(_corvane_target i686-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")

# No emulator: this machine's kernel runs no 32-bit programs. The build is
# inspected (exports and imports), not run.
