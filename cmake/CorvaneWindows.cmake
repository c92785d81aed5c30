# The Windows build (mingw-w64): the export library Corvane.dll, the stand-ins
# its tests and its client need (Tabini.dll, corvane-declare.exe), the export
# tests, and SQLite from third_party/sqlite (mingw-w64 has no package of it).
# platform/kernel is the SDK itself; platform/afx is built from its Win32
# sources into every module that uses it, so that a module needs no DLL
# beyond those of the system.
#
# Where things land in the build tree, as on Linux:
#   export/Corvane.dll      the declaration export library
#   bin/corvane-declare.exe the declaration client
#   tests/                  the export tests (x86-64: run under Wine), and
#                           beside them Tabini.dll, the stand-in for Tabini
#                           that writes a given comma text, as on Linux

# The C and C++ runtimes, libgcc and the thread library go into each module,
# which then imports only system DLLs.
add_link_options(-static)

# The SDK's FARPROC returns INT_PTR, and code that loads a library casts what
# GetProcAddress answers to the export's real type, as the platform intends.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-Wno-cast-function-type>")

# Resource scripts (the export library's dialog template), compiled by the
# toolchain's windres.
enable_language(RC)

# corvane_win32_exports(TARGET DEF_FILE): the module exports exactly the names
# in DEF_FILE, undecorated (a __stdcall function of 32-bit Windows is
# _Name@N inside the module; the definition file binds Name to it).
function(corvane_win32_exports target def)
  target_sources(${target} PRIVATE "${def}")
  target_link_options(${target} PRIVATE "LINKER:--enable-stdcall-fixup")
endfunction()

# SQLite, which mingw-w64 lacks, from the vendored amalgamation: the
# corvane_sqlite3 static library.
add_subdirectory(third_party/sqlite)

add_subdirectory(platform/kernel)
add_subdirectory(platform/afx)
add_subdirectory(export)
add_subdirectory(outside/cli)
add_subdirectory(outside/declare)

enable_testing()

# The modules' tables, checked on every target (the i686 build is inspected,
# not run): Corvane.dll exports its three functions by their plain names and
# holds the date dialog's template (RT_DIALOG 129, Chinese (PRC)), and
# nothing imports a DLL that a plain Windows system lacks.
get_filename_component(_corvane_tool_prefix "${CMAKE_CXX_COMPILER}" NAME)
string(REGEX REPLACE "g\\+\\+.*$" "objdump" _corvane_objdump "${_corvane_tool_prefix}")
find_program(CORVANE_OBJDUMP NAMES "${_corvane_objdump}" REQUIRED)
add_test(NAME Win32Module.CorvaneExportsThreeNamesHoldsItsDialogImportsSystemDlls
         COMMAND "${CMAKE_COMMAND}" "-DOBJDUMP=${CORVANE_OBJDUMP}" "-DMODULE=$<TARGET_FILE:corvane_export>"
                 "-DEXPORTS=ChangXiaoTaxFile,ChangJinTaxFile,ChangXiaoTaxDb" -DDIALOG=129/0804
                 -P "${CMAKE_CURRENT_LIST_DIR}/CheckWin32Module.cmake")
add_test(NAME Win32Module.DeclareImportsSystemDllsOnly
         COMMAND "${CMAKE_COMMAND}" "-DOBJDUMP=${CORVANE_OBJDUMP}" "-DMODULE=$<TARGET_FILE:corvane-declare>"
                 -P "${CMAKE_CURRENT_LIST_DIR}/CheckWin32Module.cmake")
set_tests_properties(Win32Module.CorvaneExportsThreeNamesHoldsItsDialogImportsSystemDlls
                     Win32Module.DeclareImportsSystemDllsOnly PROPERTIES LABELS export)

if(CORVANE_TESTS)
  # GoogleTest for the target, built from the sources Debian ships.
  set(CORVANE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources, built for Windows")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${CORVANE_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  foreach(_gtest_target gtest gmock)
    target_compile_options(${_gtest_target} PRIVATE -w)  # not our code: its warnings are not ours to fix
  endforeach()
  add_subdirectory(tests)
endif()
