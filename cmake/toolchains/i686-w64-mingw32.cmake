# Cross-compiling for 32-bit Windows with mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(_corvane_target i686-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")

# Floating point in SSE2, as on x86-64: every double is rounded to 64 bits at
# each step, so a quotient lands on the same side of a bound as on the other
# targets. In the x87 unit it would keep 80 bits until stored, and a rate of
# tax / amount near 0.005 or 1.005 could come out otherwise. Every processor
# that runs the declaration client has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# The programs run under a 32-bit Wine in an i386 chroot, under emulation:
# scripts/lib/i686.sh sets it up and runs them (ctest only inside its
# session). Emulated, a program takes several times as long as natively: so
# may its tests (cmake/CorvaneBuild.cmake, the test user of dialogs).
get_filename_component(_corvane_i686_runner "${CMAKE_CURRENT_LIST_DIR}/../../scripts/lib/i686.sh" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR bash "${_corvane_i686_runner}" wine)
set(CORVANE_TEST_TIME_FACTOR 5)
