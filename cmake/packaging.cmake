# What `cmake --install` puts where, and the packages CPack makes of it: a Debian package on
# Linux (`cpack -G DEB`) and a zip archive from the Windows cross build (`cpack -G ZIP`).
include(GNUInstallDirs)

set(KELVANIR_SAMPLE_CONFIGURATION ${CMAKE_SOURCE_DIR}/examples/KELVAN.CFG.txt)
# The guides the README links to in doc/: installed beside it (Debian's tools take a doc/ below
# the package's documents for a repeated folder), and in doc\ of the Windows archive.
file(GLOB KELVANIR_GUIDES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/*.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/LICENSE
  ${KELVANIR_SAMPLE_CONFIGURATION} ${KELVANIR_GUIDES})
set(KELVANIR_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package)
set(KELVANIR_MAINTAINER "The Kelvanir developers <maintainers@kelvanir.invalid>")

if(WIN32)
  # The archive holds kelvanir.exe, the documents beside it as text files with CR LF line ends
  # (README.txt, ...), and the sample board in sample\, ready to run from there.
  install(TARGETS kelvanir RUNTIME DESTINATION .)
  set(documents README.md:README.txt CHANGELOG.md:CHANGELOG.txt LICENSE:LICENSE.txt
                examples/KELVAN.CFG.txt:KELVAN.CFG.txt)
  foreach(guide ${KELVANIR_GUIDES})
    get_filename_component(name ${guide} NAME)
    list(APPEND documents doc/${name}:doc/${name})
  endforeach()
  foreach(document ${documents})
    string(REPLACE ":" ";" document ${document})
    list(GET document 0 from)
    list(GET document 1 to)
    file(READ ${CMAKE_SOURCE_DIR}/${from} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${KELVANIR_PACKAGE_FILES}/${to} "${text}")
    get_filename_component(folder ${to} DIRECTORY)
    install(FILES ${KELVANIR_PACKAGE_FILES}/${to} DESTINATION ./${folder})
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

  # The Debian changelog of the package, which is its own upstream: one entry per version that
  # CHANGELOG.md has released, newest first, each pointing there, and one for this version when
  # the changelog does not name it yet. Its dates are the headings' dates at midnight UTC.
  file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md releases
    REGEX "^## \\[[0-9]+\\.[0-9]+\\.[0-9]+\\] - [0-9]+-[0-9]+-[0-9]+$")
  if(NOT heading)
    list(PREPEND releases "## [${PROJECT_VERSION}] - ${KELVANIR_RELEASE_DATE}")
  endif()
  set(debianChangelog "")
  set(shifts 0 3 2 5 0 3 5 1 4 6 2 4)
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  foreach(release IN LISTS releases)
    string(REGEX MATCH "\\[(.+)\\] - ([0-9]+)-([0-9]+)-([0-9]+)$" release "${release}")
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    set(month ${CMAKE_MATCH_3})
    set(day ${CMAKE_MATCH_4})
    # Leading zeros stripped, as math() might read them as octal.
    string(REGEX REPLACE "^0" "" month ${month})
    string(REGEX REPLACE "^0" "" day ${day})
    # The day of the week (0 is Sunday), by Sakamoto's method.
    math(EXPR monthIndex "${month} - 1")
    list(GET shifts ${monthIndex} shift)
    list(GET months ${monthIndex} monthName)
    set(y ${year})
    if(month LESS 3)
      math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${shift} + ${day}) % 7")
    list(GET weekdays ${weekday} weekday)
    if(day LESS 10)
      set(day 0${day})
    endif()
    string(APPEND debianChangelog
      "kelvanir (${version}) unstable; urgency=medium\n\n"
      "  * Kelvanir ${version}; CHANGELOG.md.gz in this directory lists its changes.\n\n"
      " -- ${KELVANIR_MAINTAINER}  ${weekday}, ${day} ${monthName} ${year} 00:00:00 +0000\n\n")
  endforeach()
  string(STRIP "${debianChangelog}" debianChangelog)
  file(WRITE ${KELVANIR_PACKAGE_FILES}/changelog "${debianChangelog}\n")

  # The man page and the documents are installed compressed, as Debian's policy asks (gzip -9n:
  # the best compression, no name or time stored, so that a rebuild gives the same bytes); the
  # copyright file, which is the licence, and the examples stay as they are.
  find_program(KELVANIR_GZIP gzip REQUIRED)
  foreach(document ${KELVANIR_PACKAGE_FILES}/kelvanir.1 ${CMAKE_SOURCE_DIR}/README.md
                   ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${KELVANIR_PACKAGE_FILES}/changelog
                   ${KELVANIR_GUIDES})
    get_filename_component(name ${document} NAME)
    execute_process(COMMAND ${KELVANIR_GZIP} -9nc ${document}
      OUTPUT_FILE ${KELVANIR_PACKAGE_FILES}/${name}.gz RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip could not compress ${document}")
    endif()
  endforeach()
  list(TRANSFORM KELVANIR_GUIDES REPLACE "^.*/([^/]+)$" "${KELVANIR_PACKAGE_FILES}/\\1.gz"
    OUTPUT_VARIABLE compressedGuides)

  install(TARGETS kelvanir RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${KELVANIR_PACKAGE_FILES}/kelvanir.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${KELVANIR_PACKAGE_FILES}/README.md.gz ${KELVANIR_PACKAGE_FILES}/CHANGELOG.md.gz
    ${KELVANIR_PACKAGE_FILES}/changelog.gz ${KELVANIR_PACKAGE_FILES}/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${compressedGuides} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The examples: the sample board, to be copied before it is tried, the annotated sample
  # configuration, the script that writes the board, and the units for boards inside an
  # emulator (installed, never enabled).
  install(FILES ${KELVANIR_SAMPLE_CONFIGURATION} ${CMAKE_SOURCE_DIR}/examples/make-board.py
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/board ${CMAKE_SOURCE_DIR}/examples/systemd
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

  # Notes for the Debian package's checker, in the package alone (not in `cmake --install`).
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kelvanir
    COMPONENT debian EXCLUDE_FROM_ALL)

  # The compiler's identification (.comment) is of no use in the installed program.
  add_custom_command(TARGET kelvanir POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:kelvanir>)
endif()

set(CPACK_PACKAGE_NAME kelvanir)
set(CPACK_PACKAGE_VENDOR "The Kelvanir developers")
set(CPACK_PACKAGE_CONTACT ${KELVANIR_MAINTAINER})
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
  "for boards run inside a DOS emulator are in /usr/share/doc/kelvanir/examples.")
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
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/" "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
endif()
include(CPack)
