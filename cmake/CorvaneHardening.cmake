# The hardening flags Debian builds its packages with, from dpkg-buildflags
# (stack protector, fortified C library calls, format checks, read-only
# relocations bound at load time), for the optimised native builds, which are
# the ones packaged. The optimisation and debug flags stay the build type's;
# the sanitizer builds, Debug builds (fortification needs optimisation) and
# the Windows builds take none.
if(WIN32 OR CMAKE_CROSSCOMPILING OR CORVANE_SANITIZE)
  return()
endif()
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  return()
endif()
find_program(CORVANE_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT CORVANE_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: no packaging hardening flags")
  return()
endif()

# corvane_buildflags(KIND OUT): the flags of KIND (CPPFLAGS, CXXFLAGS, LDFLAGS)
# with every hardening feature on, less optimisation, debug and path flags.
function(corvane_buildflags kind out)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            "${CORVANE_DPKG_BUILDFLAGS}" --get ${kind}
    OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
  endif()
  separate_arguments(_flags UNIX_COMMAND "${_flags}")
  list(FILTER _flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
  set(${out} ${_flags} PARENT_SCOPE)
endfunction()

corvane_buildflags(CPPFLAGS _corvane_cppflags)
corvane_buildflags(CXXFLAGS _corvane_cxxflags)
corvane_buildflags(LDFLAGS _corvane_ldflags)
foreach(_flag IN LISTS _corvane_cppflags _corvane_cxxflags)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${_flag}>")
endforeach()
add_link_options(${_corvane_ldflags})
