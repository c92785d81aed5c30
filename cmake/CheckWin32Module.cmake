# Checks a Windows module's tables with objdump:
#
#   cmake -DOBJDUMP=... -DMODULE=file.dll [-DEXPORTS=a,b,c] [-DDIALOG=id/lang]
#         -P CheckWin32Module.cmake
#
# EXPORTS given: the module exports exactly these names, undecorated (no
# "@N" of a 32-bit __stdcall function). DIALOG given (decimal id, language
# id in hex, as 129/0804): the module's resources hold that dialog template
# (RT_DIALOG) in that language. Always: every DLL it imports is one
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
if(DEFINED DIALOG)
  # The resource directory as objdump prints it: the type's entry (RT_DIALOG
  # is 5), the name table with the id's entry, the language table with the
  # language's entry.
  string(REPLACE "/" ";" _dialog "${DIALOG}")
  list(GET _dialog 0 _id)
  list(GET _dialog 1 _language)
  math(EXPR _id_hex "${_id}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" _id_hex "${_id_hex}")
  set(_line "[^\n]*\n")
  if(NOT _dump MATCHES "Entry: ID: 0x0+5, ${_line}${_line}[^\n]*Entry: ID: 0x0*${_id_hex}, ${_line}${_line}[^\n]*Entry: ID: 0x0*${_language},")
    message(FATAL_ERROR "${MODULE} holds no dialog template ${_id} in language ${_language}")
  endif()
endif()
message(STATUS "${MODULE}: exports '${_exports}'; imports '${_imports}'")
