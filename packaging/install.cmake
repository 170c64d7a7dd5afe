# SPDX-License-Identifier: Apache-2.0
# cmake --install: the programs as a sysop finds them on the PATH, with their
# manual pages, the systemd units and the documents.  In the build tree they
# keep their own names (bin/PTK, bin/setup); installed, the tosser is ptk
# with PTK beside it, and the form is ptk-setup, since a bare "setup" would
# collide with other software.
include(GNUInstallDirs)
set(PTK_SYSTEMD_UNITDIR lib/systemd/system CACHE STRING
    "Where the systemd units are installed, relative to the prefix (or absolute)")

set(staged ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${staged}/man ${staged}/systemd)

# A built program installed under its sysop's name.  `cmake --install
# --strip` and the package strip it of its debugging symbols and of the
# compiler's notes (.comment, .note), as Debian strips its own programs; the
# build tree keeps them.
function(ptk_install_program target name)
  install(PROGRAMS "$<TARGET_FILE:${target}>" DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${name})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP AND NOT \"${CMAKE_STRIP}\" STREQUAL \"\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\"
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"cannot strip ${name}\")
      endif()
    endif()")
endfunction()

# A document compressed as Debian ships it (gzip -9n: no name, no time
# stamp, so the same source gives the same bytes), at build time, and
# installed into `destination` as NAME.gz.  Where there is no gzip (a
# Windows host, say) it is installed as it is.
find_program(PTK_GZIP gzip)
if(NOT PTK_GZIP)
  message(WARNING "No gzip: the manual pages and the changelog are installed uncompressed")
endif()
set(compressed "")
function(ptk_install_gzipped source name destination)
  if(NOT PTK_GZIP)
    get_filename_component(base ${name} NAME)
    install(FILES ${source} DESTINATION ${destination} RENAME ${base})
    return()
  endif()
  add_custom_command(OUTPUT ${staged}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${staged}/${name}
    COMMAND ${PTK_GZIP} -9nf ${staged}/${name}
    DEPENDS ${source} VERBATIM)
  install(FILES ${staged}/${name}.gz DESTINATION ${destination})
  set(compressed ${compressed} ${staged}/${name}.gz PARENT_SCOPE)
endfunction()

ptk_install_program(PTK ptk)
# PTK, the name the board's batch files call: a link to ptk beside it, and
# its manual page a link to ptk's.
file(CREATE_LINK ptk ${staged}/PTK SYMBOLIC)
install(FILES ${staged}/PTK DESTINATION ${CMAKE_INSTALL_BINDIR})
file(CREATE_LINK ptk.1.gz ${staged}/man/PTK.1.gz SYMBOLIC)
install(FILES ${staged}/man/PTK.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(pages ptk ptkview)
if(TARGET setup)
  ptk_install_program(setup ptk-setup)
  list(APPEND pages ptk-setup)
endif()
ptk_install_program(ptkview ptkview)
# The mail server's delivery agent, where the tree has it.
if(TARGET ptk-receive)
  ptk_install_program(ptk-receive ptk-receive)
  if(EXISTS ${PROJECT_SOURCE_DIR}/man/ptk-receive.1)
    list(APPEND pages ptk-receive)
  endif()
endif()
# The board's Internet mail to the mail server, where the tree has it.
set(units ptk@.service ptk@.timer)
if(TARGET ptk-send)
  ptk_install_program(ptk-send ptk-send)
  list(APPEND pages ptk-send)
  list(APPEND units ptk-send@.service ptk-send@.timer)
endif()
foreach(page IN LISTS pages)
  ptk_install_gzipped(${PROJECT_SOURCE_DIR}/man/${page}.1 man/${page}.1 ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The systemd units, with ExecStart naming ptk where this install puts it
# (the files in packaging/systemd name /usr/bin/ptk, the package's).  They
# are written when installing, since cpack installs under its own prefix.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(bindir "${CMAKE_INSTALL_BINDIR}")
else()
  set(bindir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
endif()
foreach(unit IN LISTS units)
  install(CODE "
    file(READ \"${CMAKE_CURRENT_LIST_DIR}/systemd/${unit}\" text)
    string(REPLACE \"ExecStart=/usr/bin/\" \"ExecStart=${bindir}/\" text \"\${text}\")
    file(WRITE \"${staged}/systemd/${unit}\" \"\${text}\")")
  install(FILES ${staged}/systemd/${unit} DESTINATION ${PTK_SYSTEMD_UNITDIR})
endforeach()

# The README and the documents it links to, where its links find them.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/architecture.md ${PROJECT_SOURCE_DIR}/docs/performance.md
              ${PROJECT_SOURCE_DIR}/docs/reliability.md ${PROJECT_SOURCE_DIR}/docs/mail-server.md
              ${PROJECT_SOURCE_DIR}/docs/sending.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${PROJECT_SOURCE_DIR}/docs/mailers.md ${PROJECT_SOURCE_DIR}/docs/windows.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/systemd/mybbs.conf DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The license in Debian's machine-readable form and the package's history,
# where Debian keeps them for every package: /usr/share/doc/ptk/copyright
# and changelog.Debian.gz.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
ptk_install_gzipped(${CMAKE_CURRENT_LIST_DIR}/changelog changelog.Debian ${CMAKE_INSTALL_DOCDIR})

# What lintian is to leave unsaid about this package, each with its reason.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ptk)

add_custom_target(ptk_compressed_docs ALL DEPENDS ${compressed})

include(${CMAKE_CURRENT_LIST_DIR}/deb_package.cmake)
