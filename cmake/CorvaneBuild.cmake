# Compiler settings shared by every target, and the helpers that give each kind
# of target (platform layer, deliverable module, program, test) its place.

# Compiler options name C and C++ only: the Windows build's resource
# compiler takes none of them.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra>")

# GCC marks some static data of inline functions and templates as unique
# symbols (STB_GNU_UNIQUE), and the dynamic loader never unloads a module that
# has one. Modules must unload when their last object is gone, as DLLs do.
if(NOT WIN32)
  set(CORVANE_GCC_ONLY_FLAGS -fno-gnu-unique)
  foreach(_flag IN LISTS CORVANE_GCC_ONLY_FLAGS)
    add_compile_options($<$<CXX_COMPILER_ID:GNU>:${_flag}>)
  endforeach()

  # clang tools (clang-tidy, clangd) refuse flags that only GCC knows, so they
  # read their own compilation database, clang/compile_commands.json in the
  # build tree: CMake's own without CORVANE_GCC_ONLY_FLAGS, remade whenever
  # CMake rewrites its own.
  string(REPLACE ";" "|" _corvane_drop "${CORVANE_GCC_ONLY_FLAGS}")
  add_custom_command(
    OUTPUT "${CMAKE_BINARY_DIR}/clang/compile_commands.json"
    COMMAND "${CMAKE_COMMAND}" "-DIN=${CMAKE_BINARY_DIR}/compile_commands.json"
            "-DOUT=${CMAKE_BINARY_DIR}/clang/compile_commands.json" "-DDROP=${_corvane_drop}"
            -P "${CMAKE_CURRENT_LIST_DIR}/ClangDatabase.cmake"
    DEPENDS "${CMAKE_BINARY_DIR}/compile_commands.json" "${CMAKE_CURRENT_LIST_DIR}/ClangDatabase.cmake"
    COMMENT "Compilation database for clang tools"
    VERBATIM)
  add_custom_target(clang-database ALL DEPENDS "${CMAKE_BINARY_DIR}/clang/compile_commands.json")
endif()
if(CORVANE_WERROR)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-Werror>")
endif()

if(CORVANE_SANITIZE)
  set(_corvane_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  if(CORVANE_FUZZ)
    list(APPEND _corvane_san -fsanitize=fuzzer-no-link)
  endif()
  add_compile_options(${_corvane_san})
  add_link_options(-fsanitize=address,undefined)
endif()

# Symbols are hidden unless a target exports them on purpose: a module shows
# exactly its exports, as a Windows DLL does.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Refuse undefined symbols in shared libraries: every module names what it uses.
# (Sanitizer runtimes resolve at load time, so the check is off for them.)
if(NOT CORVANE_SANITIZE AND NOT WIN32)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:-Wl,--no-undefined>)
endif()

# corvane_module(TARGET DIR): a loadable module named like a Windows DLL of its
# own: DIR/Corvane.so, DIR/TaxCardX.so and so on, in the build tree's DIR.
#
# Each module binds the references to its own symbols to itself (-Bsymbolic),
# as a Windows DLL does: two servers loaded in one process both export
# DllRegisterServer, and each must register itself, not the first one loaded.
#
# On Windows the module is DIR/Corvane.dll and so on; a DLL binds to itself
# already.
function(corvane_module target dir name)
  if(WIN32)
    set_target_properties(${target} PROPERTIES
      PREFIX ""
      OUTPUT_NAME "${name}"
      SUFFIX ".dll"
      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/${dir}"
      LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/${dir}")
    return()
  endif()
  target_link_options(${target} PRIVATE "LINKER:-Bsymbolic")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${name}"
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/${dir}")
endfunction()

# corvane_gtest(NAME SOURCES ... LIBS ... [LABELS LABEL] [ENVIRONMENT VAR=VALUE]):
# a GoogleTest executable whose cases CTest runs one by one. Every test links
# corvane_test_main, which carries the sanitizer defaults and the environment
# all tests share. ENVIRONMENT is set for every case (for what the dynamic
# loader reads at start-up, such as LD_LIBRARY_PATH). One label and one
# variable at most: test discovery splits lists in its PROPERTIES apart.
#
# Its time limits are CORVANE_TEST_TIME_FACTOR times the native ones where the
# target's toolchain says its programs run under emulation.
if(NOT CORVANE_TEST_TIME_FACTOR)
  set(CORVANE_TEST_TIME_FACTOR 1)
endif()
function(corvane_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  foreach(_single LABELS ENVIRONMENT)
    list(LENGTH ARG_${_single} _count)
    if(_count GREATER 1)
      message(FATAL_ERROR "corvane_gtest(${name}): one ${_single} entry at most, got ${ARG_${_single}}")
    endif()
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} corvane_test_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  math(EXPR _discovery_timeout "60 * ${CORVANE_TEST_TIME_FACTOR}")
  math(EXPR _timeout "300 * ${CORVANE_TEST_TIME_FACTOR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${_discovery_timeout}
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${_timeout} ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()
