# Installing Corvane and packaging it as Debian packages (cpack -G DEB).
#
# The installed tree, under the prefix (/usr for the packages), MODULES being
# lib/<multiarch triplet>/corvane where the system has one, else lib/corvane:
#   bin/                                  the corvane-* programs
#   MODULES/                              the platform layers (libcorvane_*.so.VERSION)
#                                         and Tabini.so: private, off the loader's path
#   MODULES/bridge/Corvane.so             the invoice bridge
#   MODULES/bridge-earlier/Corvane.so
#   MODULES/export/Corvane.so             the declaration export library
#   MODULES/taxcard/TaxCardX.so           the tax-card simulator
#   share/corvane/                        the ledger's schema and sample, sample lists
#   share/man/man1/, share/man/man5/      the manual pages (docs/man/), compressed
#   share/doc/corvane-*/                  each package's copyright and changelog;
#                                         corvane-tools' also the README and docs/
#
# Every installed file finds what it needs through run paths relative to its
# own place ($ORIGIN), so an installed tree works wherever it lies and needs no
# LD_LIBRARY_PATH. The kernel layer's own directory is on its run path, which
# makes it part of LoadLibrary's search for a bare module name such as
# "Tabini.dll", as the platform searches its system directory.
include(GNUInstallDirs)

if(CMAKE_LIBRARY_ARCHITECTURE)
  set(CORVANE_INSTALL_MODULEDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/corvane")
else()
  set(CORVANE_INSTALL_MODULEDIR "lib/corvane")
endif()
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
# Shared libraries and modules are not executables: mode 0644, as Debian
# installs them.
set(_corvane_library_mode PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(TARGETS ${_corvane_layers} LIBRARY DESTINATION "${CORVANE_INSTALL_MODULEDIR}" COMPONENT platform
  ${_corvane_library_mode})
# The window classes' toolkit module, loaded by the class library layer from
# its own directory.
corvane_install_rpath(corvane_afx_toolkit "${CORVANE_INSTALL_MODULEDIR}")
install(TARGETS corvane_afx_toolkit LIBRARY DESTINATION "${CORVANE_INSTALL_MODULEDIR}" COMPONENT platform
  ${_corvane_library_mode})

# The modules, each under the name the platform loads it by, in DIR below the
# platform layers ("" for beside them).
function(corvane_install_module target dir component)
  set(_destination "${CORVANE_INSTALL_MODULEDIR}")
  if(NOT dir STREQUAL "")
    string(APPEND _destination "/${dir}")
  endif()
  corvane_install_rpath(${target} "${_destination}")
  install(TARGETS ${target} LIBRARY DESTINATION "${_destination}" COMPONENT ${component}
    ${_corvane_library_mode})
endfunction()
corvane_install_module(corvane_bridge bridge bridge)
corvane_install_module(corvane_bridge_earlier bridge-earlier bridge-earlier)
corvane_install_module(corvane_export export export)
corvane_install_module(corvane_taxcardx taxcard taxcard)
corvane_install_module(corvane_tabini "" taxcard)

# The programs.
set(_corvane_programs corvane-ledger corvane-regsvr corvane-declare corvane-taxcard-list)
foreach(_program IN LISTS _corvane_programs)
  corvane_install_rpath(${_program} "${CMAKE_INSTALL_BINDIR}")
  set(_component tools)
  if(_program STREQUAL "corvane-taxcard-list")
    set(_component taxcard)
  endif()
  install(TARGETS ${_program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${_component})
endforeach()

# The manual pages (docs/man/), with the version and the packages' paths
# filled in, compressed as Debian keeps them.
set(CORVANE_MODULES "/usr/${CORVANE_INSTALL_MODULEDIR}")
set(CORVANE_DATA "/usr/${CORVANE_INSTALL_DATADIR}")
set(CORVANE_DOCS "/usr/${CMAKE_INSTALL_DATADIR}/doc/corvane-tools")
find_program(CORVANE_GZIP gzip REQUIRED)
set(_corvane_man_pages)
foreach(_page corvane-ledger.1 corvane-regsvr.1 corvane-declare.1 corvane-taxcard-list.1 corvane.5)
  configure_file("${CMAKE_SOURCE_DIR}/docs/man/${_page}.in" "${CMAKE_BINARY_DIR}/man/${_page}" @ONLY)
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/man/${_page}.gz"
    COMMAND "${CORVANE_GZIP}" -9nf -k "${CMAKE_BINARY_DIR}/man/${_page}"
    DEPENDS "${CMAKE_BINARY_DIR}/man/${_page}"
    COMMENT "Compressing the manual page ${_page}"
    VERBATIM)
  list(APPEND _corvane_man_pages "${CMAKE_BINARY_DIR}/man/${_page}.gz")
  string(REGEX MATCH "[0-9]$" _section "${_page}")
  set(_component tools)
  if(_page STREQUAL "corvane-taxcard-list.1")
    set(_component taxcard)
  endif()
  install(FILES "${CMAKE_BINARY_DIR}/man/${_page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man${_section}"
    COMPONENT ${_component})
endforeach()
add_custom_target(corvane_man_pages ALL DEPENDS ${_corvane_man_pages})

# Data: the ledger's scripts (also built into corvane-ledger), the sample lists.
install(DIRECTORY "${CMAKE_SOURCE_DIR}/outside/ledger/schema" "${CMAKE_SOURCE_DIR}/outside/ledger/sample"
  DESTINATION "${CORVANE_INSTALL_DATADIR}/ledger" COMPONENT tools)
install(DIRECTORY "${CMAKE_SOURCE_DIR}/samples/" DESTINATION "${CORVANE_INSTALL_DATADIR}/samples"
  COMPONENT tools)

# The documents: each package's copyright and changelog; the README and what
# it links to once, with the programs.
file(STRINGS "${CMAKE_SOURCE_DIR}/packaging/changelog" _corvane_changelog_head LIMIT_COUNT 1)
if(NOT _corvane_changelog_head MATCHES "^corvane \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins \"${_corvane_changelog_head}\": "
                      "add an entry for version ${PROJECT_VERSION} at its top")
endif()
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/packaging"
  COMMAND "${CORVANE_GZIP}" -9n -c "${CMAKE_SOURCE_DIR}/packaging/changelog" > "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
  DEPENDS "${CMAKE_SOURCE_DIR}/packaging/changelog"
  COMMENT "Compressing the packages' changelog")
add_custom_target(corvane_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
set(_corvane_components platform bridge bridge-earlier export tools taxcard)
foreach(_component IN LISTS _corvane_components)
  install(FILES "${CMAKE_SOURCE_DIR}/packaging/copyright" "${CMAKE_BINARY_DIR}/packaging/changelog.gz"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/corvane-${_component}" COMPONENT ${_component})
endforeach()
install(FILES "${CMAKE_SOURCE_DIR}/README.md" "${CMAKE_SOURCE_DIR}/HACKING.md"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/corvane-tools" COMPONENT tools)
install(DIRECTORY "${CMAKE_SOURCE_DIR}/docs/" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/corvane-tools/docs"
  COMPONENT tools FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "man" EXCLUDE)

# The Debian packages: one per component, each with its own synopsis (the
# first line of its description; CPack indents the lines after it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Corvane maintainers <maintainers@corvane.example>")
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
  "platform layers that Corvane's modules and programs run on
The kernel, class-library, COM and ADO layers of Corvane, the bridge between
a sales ledger and the VAT tax card: module loading, text files and a date
dialog, in-process servers with their registry file, and database access to
SQLite and PostgreSQL.")
set(CPACK_DEBIAN_BRIDGE_PACKAGE_NAME corvane-bridge)
set(CPACK_DEBIAN_BRIDGE_PACKAGE_DEPENDS "${_corvane_needs_platform}")
set(CPACK_DEBIAN_BRIDGE_PACKAGE_RECOMMENDS "corvane-tools")
set(CPACK_COMPONENT_BRIDGE_DESCRIPTION
  "invoice bridge between a sales ledger and the VAT tax card
The in-process server K470Corvane.clsCorvane: a sales-ledger application
hands it the tax-card control and its database connection, and it issues or
voids one ledger invoice on the tax card and writes the card's number back
into the ledger, each invoice at most once.")
set(CPACK_DEBIAN_BRIDGE-EARLIER_PACKAGE_NAME corvane-bridge-earlier)
set(CPACK_DEBIAN_BRIDGE-EARLIER_PACKAGE_DEPENDS "${_corvane_needs_platform}")
set(CPACK_DEBIAN_BRIDGE-EARLIER_PACKAGE_RECOMMENDS "corvane-tools")
set(CPACK_COMPONENT_BRIDGE-EARLIER_DESCRIPTION
  "earlier edition of the invoice bridge, for special VAT invoices
The earlier edition of K470Corvane.clsCorvane, built from the same source with
the same identifiers: it issues and voids special VAT invoices only. Either
edition is registered in place of the other.")
set(CPACK_DEBIAN_EXPORT_PACKAGE_NAME corvane-export)
set(CPACK_DEBIAN_EXPORT_PACKAGE_DEPENDS "${_corvane_needs_platform}")
set(CPACK_DEBIAN_EXPORT_PACKAGE_RECOMMENDS "corvane-tools")
set(CPACK_DEBIAN_EXPORT_PACKAGE_SUGGESTS "corvane-taxcard")
set(CPACK_COMPONENT_EXPORT_DESCRIPTION
  "VAT declaration files from the tax card's invoice lists
The export library with ChangXiaoTaxFile, ChangJinTaxFile and ChangXiaoTaxDb,
which turn the sales and purchase invoice lists of the tax-card software, or
its database file, into the tab-separated files a tax-declaration client
imports.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME corvane-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${_corvane_needs_platform}")
# issue and void cannot work without the bridge and a tax card; declare needs
# the export library.
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS "corvane-bridge | corvane-bridge-earlier, corvane-export, corvane-taxcard")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
  "sales ledger, server registration and declaration client of Corvane
corvane-ledger keeps sales invoices and issues and voids them on the tax card
through the invoice bridge; corvane-regsvr registers in-process servers;
corvane-declare writes declaration files with the export library. With the
manual pages, the user's guide and a sample ledger.")
set(CPACK_DEBIAN_TAXCARD_PACKAGE_NAME corvane-taxcard)
set(CPACK_DEBIAN_TAXCARD_PACKAGE_DEPENDS "${_corvane_needs_platform}")
set(CPACK_COMPONENT_TAXCARD_DESCRIPTION
  "simulated VAT tax card for trying and testing Corvane
TaxCardX.TaxCard checks, numbers, records and voids invoices as a tax card
does, in a database of its own; Tabini (RdFile) and corvane-taxcard-list
export that database as the tax-card software does.")
include(CPack)
