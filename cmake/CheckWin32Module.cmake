# Checks a Windows module's tables with objdump:
#
#   cmake -DOBJDUMP=... -DMODULE=file.dll [-DEXPORTS=a,b,c] -P CheckWin32Module.cmake
#
# EXPORTS given: the module exports exactly these names, undecorated (no
# "@N" of a 32-bit __stdcall function). Always: every DLL it imports is one
# that a plain Windows system has, so nothing of the compiler's runtime
# (libstdc++, libgcc, winpthread) needs to be shipped beside it.
cmake_minimum_required(VERSION 3.25)

set(_system_dlls advapi32.dll comctl32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll user32.dll)

execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}" OUTPUT_VARIABLE _dump RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed")
endif()
string(REPLACE "\n" ";" _lines "${_dump}")

set(_imports "")
set(_exports "")
set(_in_names FALSE)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "DLL Name: (.+)$")
    string(TOLOWER "${CMAKE_MATCH_1}" _dll)
    list(APPEND _imports "${_dll}")
  elseif(_line MATCHES "\\[Ordinal/Name Pointer\\] Table")
    set(_in_names TRUE)
  elseif(_in_names AND _line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
    list(APPEND _exports "${CMAKE_MATCH_1}")
  elseif(_in_names)
    set(_in_names FALSE)
  endif()
endforeach()

foreach(_dll IN LISTS _imports)
  if(NOT _dll IN_LIST _system_dlls)
    message(FATAL_ERROR "${MODULE} imports ${_dll}, which is not a system DLL (imports: ${_imports})")
  endif()
endforeach()
if(DEFINED EXPORTS)
  list(SORT _exports)
  string(REPLACE "," ";" _wanted "${EXPORTS}")
  list(SORT _wanted)
  if(NOT _exports STREQUAL _wanted)
    message(FATAL_ERROR "${MODULE} exports '${_exports}', wanted exactly '${_wanted}'")
  endif()
endif()
message(STATUS "${MODULE}: exports '${_exports}'; imports '${_imports}'")
