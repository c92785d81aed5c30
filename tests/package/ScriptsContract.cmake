# cmake -DSOURCE_DIR=DIR -P ScriptsContract.cmake: checks what lets the README's
# two commands, scripts/demo.sh and scripts/test.sh, run one after the other
# in one checkout, in either order:
# - every configure preset sets each option that decides what is built, so a
#   tree configured by one script is configured afresh by the other, whatever
#   its cache kept (CORVANE_WERROR only makes warnings fatal and is the
#   caller's to give);
# - the scripts give none of those options on the command line, where they
#   would outlive the run in the cache;
# - every test preset fails when it finds no test, so that a build without
#   tests cannot pass for a green suite.
cmake_minimum_required(VERSION 3.25)
set(problems "")

file(READ "${SOURCE_DIR}/CMakeLists.txt" top)
string(REGEX MATCHALL "option\\((CORVANE_[A-Z_]+)" declared "${top}")
list(TRANSFORM declared REPLACE "option\\(" "")
list(REMOVE_ITEM declared CORVANE_WERROR)
if(NOT declared)
  message(FATAL_ERROR "no CORVANE_ option found in ${SOURCE_DIR}/CMakeLists.txt")
endif()

file(READ "${SOURCE_DIR}/CMakePresets.json" presets)

# preset_sets(INDEX VARIABLE OUT): whether the configure preset at INDEX, or
# one it inherits from, sets VARIABLE.
function(preset_sets index variable out)
  string(JSON value ERROR_VARIABLE missing GET "${presets}" configurePresets ${index} cacheVariables ${variable})
  if(NOT missing)
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  string(JSON parent ERROR_VARIABLE no_parent GET "${presets}" configurePresets ${index} inherits)
  if(no_parent)
    set(${out} FALSE PARENT_SCOPE)
    return()
  endif()
  string(JSON count LENGTH "${presets}" configurePresets)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${presets}" configurePresets ${i} name)
    if(name STREQUAL parent)
      preset_sets(${i} ${variable} found)
      set(${out} ${found} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${presets}" configurePresets ${i} name)
  foreach(option IN LISTS declared)
    preset_sets(${i} ${option} found)
    if(NOT found)
      string(APPEND problems "configure preset ${name} leaves ${option} to the cache\n")
    endif()
  endforeach()
endforeach()

string(JSON count LENGTH "${presets}" testPresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${presets}" testPresets ${i} name)
  string(JSON action ERROR_VARIABLE missing GET "${presets}" testPresets ${i} execution noTestsAction)
  if(missing OR NOT action STREQUAL "error")
    string(APPEND problems "test preset ${name} passes when it finds no test\n")
  endif()
endforeach()

foreach(script demo.sh test.sh lib/common.sh)
  file(STRINGS "${SOURCE_DIR}/scripts/${script}" lines)
  foreach(line IN LISTS lines)
    foreach(option IN LISTS declared)
      if(line MATCHES "-D${option}[:=]" AND NOT line MATCHES "^ *#")
        string(APPEND problems "scripts/${script} sets ${option} on the command line: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
