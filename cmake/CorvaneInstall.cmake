# Installing Corvane and packaging it as Debian packages (cpack -G DEB).
#
# The installed tree, under the prefix (/usr for the packages):
#   bin/                                  the corvane-* programs
#   lib/corvane/                          the platform layers (libcorvane_*.so.VERSION)
#                                         and Tabini.so: private, off the loader's path
#   lib/corvane/bridge/Corvane.so         the invoice bridge
#   lib/corvane/bridge-earlier/Corvane.so
#   lib/corvane/export/Corvane.so         the declaration export library
#   lib/corvane/taxcard/TaxCardX.so       the tax-card simulator
#   share/corvane/                        the ledger's schema and sample, sample lists
#   share/man/man1/                       a page for each program
#   share/doc/corvane-*/                  the README
#
# Every installed file finds what it needs through run paths relative to its
# own place ($ORIGIN), so an installed tree works wherever it lies and needs no
# LD_LIBRARY_PATH. The kernel layer's own directory is on its run path, which
# makes it part of LoadLibrary's search for a bare module name such as
# "Tabini.dll", as the platform searches its system directory.
include(GNUInstallDirs)

set(CORVANE_INSTALL_MODULEDIR "lib/corvane")
set(CORVANE_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/corvane")

# corvane_install_rpath(TARGET DIR): TARGET, installed into DIR, finds the
# platform layers relative to itself.
function(corvane_install_rpath target dir)
  file(RELATIVE_PATH _to_layers "/${dir}" "/${CORVANE_INSTALL_MODULEDIR}")
  if(_to_layers STREQUAL "")
    set(_rpath "$ORIGIN")
  else()
    set(_rpath "$ORIGIN/${_to_layers}")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${_rpath}")
endfunction()

# The platform layers: shared libraries with the project's version.
set(_corvane_layers corvane_kernel corvane_afx corvane_ole corvane_ado)
foreach(_layer IN LISTS _corvane_layers)
  set_target_properties(${_layer} PROPERTIES VERSION "${PROJECT_VERSION}" SOVERSION "${PROJECT_VERSION_MAJOR}")
  corvane_install_rpath(${_layer} "${CORVANE_INSTALL_MODULEDIR}")
endforeach()
install(TARGETS ${_corvane_layers} LIBRARY DESTINATION "${CORVANE_INSTALL_MODULEDIR}" COMPONENT platform)
# The window classes' toolkit module, loaded by the class library layer from
# its own directory.
corvane_install_rpath(corvane_afx_toolkit "${CORVANE_INSTALL_MODULEDIR}")
install(TARGETS corvane_afx_toolkit LIBRARY DESTINATION "${CORVANE_INSTALL_MODULEDIR}" COMPONENT platform)

# The modules, each under the name the platform loads it by, in DIR below the
# platform layers ("" for beside them).
function(corvane_install_module target dir component)
  set(_destination "${CORVANE_INSTALL_MODULEDIR}")
  if(NOT dir STREQUAL "")
    string(APPEND _destination "/${dir}")
  endif()
  corvane_install_rpath(${target} "${_destination}")
  install(TARGETS ${target} LIBRARY DESTINATION "${_destination}" COMPONENT ${component})
endfunction()
corvane_install_module(corvane_bridge bridge bridge)
corvane_install_module(corvane_bridge_earlier bridge-earlier bridge-earlier)
corvane_install_module(corvane_export export export)
corvane_install_module(corvane_taxcardx taxcard taxcard)
corvane_install_module(corvane_tabini "" taxcard)

# The programs and their manual pages, made from --help and --version.
set(_corvane_programs corvane-ledger corvane-regsvr corvane-declare corvane-taxcard-list)
set(_corvane_man_pages)
foreach(_program IN LISTS _corvane_programs)
  corvane_install_rpath(${_program} "${CMAKE_INSTALL_BINDIR}")
  set(_component tools)
  if(_program STREQUAL "corvane-taxcard-list")
    set(_component taxcard)
  endif()
  install(TARGETS ${_program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${_component})
  set(_page "${CMAKE_BINARY_DIR}/man/${_program}.1")
  add_custom_command(OUTPUT "${_page}"
    COMMAND "${CMAKE_COMMAND}" -DPROGRAM=$<TARGET_FILE:${_program}> -DNAME=${_program}
            -DOUTPUT=${_page} -P "${CMAKE_SOURCE_DIR}/cmake/HelpToMan.cmake"
    DEPENDS ${_program} "${CMAKE_SOURCE_DIR}/cmake/HelpToMan.cmake"
    COMMENT "Manual page of ${_program}"
    VERBATIM)
  list(APPEND _corvane_man_pages "${_page}")
  install(FILES "${_page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT ${_component})
endforeach()
add_custom_target(corvane_man_pages ALL DEPENDS ${_corvane_man_pages})

# Data: the ledger's scripts (also built into corvane-ledger), the sample lists.
install(DIRECTORY "${CMAKE_SOURCE_DIR}/outside/ledger/schema" "${CMAKE_SOURCE_DIR}/outside/ledger/sample"
  DESTINATION "${CORVANE_INSTALL_DATADIR}/ledger" COMPONENT tools)
install(DIRECTORY "${CMAKE_SOURCE_DIR}/samples/" DESTINATION "${CORVANE_INSTALL_DATADIR}/samples"
  COMPONENT tools)

# The Debian packages: one per component.
set(_corvane_components platform bridge bridge-earlier export tools taxcard)
foreach(_component IN LISTS _corvane_components)
  install(FILES "${CMAKE_SOURCE_DIR}/README.md"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/corvane-${_component}" COMPONENT ${_component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Corvane maintainers <corvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sales ledger to tax card bridge and declaration export")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${_corvane_components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)  # installed programs and modules carry no debug information
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries each package needs from the system are found by dpkg-shlibdeps;
# the platform layers are found in the build tree and come from corvane-platform.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/lib")
set(_corvane_needs_platform "corvane-platform (= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_PLATFORM_PACKAGE_NAME corvane-platform)
set(CPACK_COMPONENT_PLATFORM_DESCRIPTION
  "Corvane's platform layers\n The kernel, class-library, COM and ADO layers that Corvane's modules and\n programs run on.")
set(CPACK_DEBIAN_BRIDGE_PACKAGE_NAME corvane-bridge)
set(CPACK_DEBIAN_BRIDGE_PACKAGE_DEPENDS "${_corvane_needs_platform}")
set(CPACK_COMPONENT_BRIDGE_DESCRIPTION
  "Corvane invoice bridge\n The in-process server K470Corvane.clsCorvane that issues and voids ledger\n invoices on the tax card.")
set(CPACK_DEBIAN_BRIDGE-EARLIER_PACKAGE_NAME corvane-bridge-earlier)
set(CPACK_DEBIAN_BRIDGE-EARLIER_PACKAGE_DEPENDS "${_corvane_needs_platform}")
set(CPACK_COMPONENT_BRIDGE-EARLIER_DESCRIPTION
  "Corvane invoice bridge, earlier edition\n The earlier edition of the invoice bridge, with the same identifiers.")
set(CPACK_DEBIAN_EXPORT_PACKAGE_NAME corvane-export)
set(CPACK_DEBIAN_EXPORT_PACKAGE_DEPENDS "${_corvane_needs_platform}")
set(CPACK_COMPONENT_EXPORT_DESCRIPTION
  "Corvane declaration export library\n ChangXiaoTaxFile, ChangJinTaxFile and ChangXiaoTaxDb: declaration files\n from the tax card's invoice lists and database.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME corvane-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${_corvane_needs_platform}")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS "corvane-bridge, corvane-export, corvane-taxcard")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
  "Corvane programs\n corvane-ledger (the sales ledger), corvane-regsvr (registers in-process\n servers) and corvane-declare (the declaration client).")
set(CPACK_DEBIAN_TAXCARD_PACKAGE_NAME corvane-taxcard)
set(CPACK_DEBIAN_TAXCARD_PACKAGE_DEPENDS "${_corvane_needs_platform}")
set(CPACK_COMPONENT_TAXCARD_DESCRIPTION
  "Corvane tax-card simulator\n TaxCardX.TaxCard, Tabini (RdFile) and corvane-taxcard-list, standing in for\n the tax card and its software.")
include(CPack)
