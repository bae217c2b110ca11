# What `cmake --install` puts where, and the packages CPack makes of it: a Debian package on
# Linux (`cpack -G DEB`) and a zip archive from the Windows cross build (`cpack -G ZIP`).
include(GNUInstallDirs)

set(KELVANIR_SAMPLE_CONFIGURATION ${CMAKE_SOURCE_DIR}/examples/KELVAN.CFG.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/LICENSE
  ${KELVANIR_SAMPLE_CONFIGURATION})
set(KELVANIR_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package)

if(WIN32)
  # The archive holds kelvanir.exe, the documents beside it as text files with CR LF line ends
  # (README.txt, ...), and the sample board in sample\, ready to run from there.
  install(TARGETS kelvanir RUNTIME DESTINATION .)
  foreach(document README.md:README.txt CHANGELOG.md:CHANGELOG.txt LICENSE:LICENSE.txt
                   examples/KELVAN.CFG.txt:KELVAN.CFG.txt)
    string(REPLACE ":" ";" document ${document})
    list(GET document 0 from)
    list(GET document 1 to)
    file(READ ${CMAKE_SOURCE_DIR}/${from} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${KELVANIR_PACKAGE_FILES}/${to} "${text}")
    install(FILES ${KELVANIR_PACKAGE_FILES}/${to} DESTINATION .)
  endforeach()
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/board/ DESTINATION sample)
else()
  # The man page carries the version and the date of its release: the changelog's heading of
  # this version, or today for a version the changelog does not name yet.
  file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md heading
    REGEX "^## \\[${PROJECT_VERSION}\\] - [0-9]+-[0-9]+-[0-9]+$")
  if(heading MATCHES "([0-9]+-[0-9]+-[0-9]+)$")
    set(KELVANIR_RELEASE_DATE ${CMAKE_MATCH_1})
  else()
    string(TIMESTAMP KELVANIR_RELEASE_DATE "%Y-%m-%d" UTC)
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/doc/kelvanir.1.in ${KELVANIR_PACKAGE_FILES}/kelvanir.1 @ONLY)

  # The copyright file in the form Debian reads: the licence's grant, indented, with "." for
  # its empty lines.
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
  string(FIND "${licence}" "Permission is hereby granted" grant)
  string(SUBSTRING "${licence}" ${grant} -1 licence)
  string(STRIP "${licence}" licence)
  string(REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REPLACE "\n" "\n " licence "${licence}")
  file(WRITE ${KELVANIR_PACKAGE_FILES}/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: kelvanir\n"
    "Upstream-Contact: The Kelvanir developers\n\n"
    "Files: *\n"
    "Copyright: 2026 The Kelvanir developers\n"
    "License: Expat\n\n"
    "License: Expat\n"
    " ${licence}\n")

  install(TARGETS kelvanir RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${KELVANIR_PACKAGE_FILES}/kelvanir.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CHANGELOG.md
    ${CMAKE_SOURCE_DIR}/LICENSE ${KELVANIR_PACKAGE_FILES}/copyright ${KELVANIR_SAMPLE_CONFIGURATION}
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The sample board, and the example units for boards inside an emulator (installed, never
  # enabled).
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/board ${CMAKE_SOURCE_DIR}/examples/systemd
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME kelvanir)
set(CPACK_PACKAGE_VENDOR "The Kelvanir developers")
set(CPACK_PACKAGE_CONTACT "The Kelvanir developers <maintainers@kelvanir.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "caller's list of message conferences for a DOS bulletin board")
# The long description, in lines Debian's tools show as they are.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Kelvanir runs beside a DOS bulletin-board system (BBS) as a batch step after"
  "each logon. It finds the caller who logged on last in the BBS's caller log,"
  "decides which message conferences that caller may see by security level and"
  "access flags, writes one list file per message network, optionally sorted by"
  "name, and writes the paged, two-column display screen MSGALL.BBS that the BBS"
  "shows to the caller. The BBS's own files are only read."
  "A sample board, an annotated sample configuration and example systemd units"
  "for boards run inside a DOS emulator are in /usr/share/doc/kelvanir.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the binary itself (dpkg-shlibdeps, in dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
