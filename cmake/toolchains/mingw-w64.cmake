# What both mingw-w64 toolchains share (Debian's posix-thread compilers):
# included by each after it sets _corvane_target.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${_corvane_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_corvane_target}-g++-posix)
set(CMAKE_RC_COMPILER ${_corvane_target}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_corvane_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
