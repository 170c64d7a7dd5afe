# SPDX-License-Identifier: Apache-2.0
# cmake --install: the programs as a sysop finds them on the PATH, with their
# manual pages and the README.  In the build tree they keep their own names
# (bin/PTK, bin/setup); installed, the tosser is ptk with PTK beside it, and
# the form is ptk-setup, since a bare "setup" would collide with other
# software.
include(GNUInstallDirs)

# Copies of built programs that keep their debugging symbols in the build
# tree; `cmake --install --strip` and the package strip them, as they strip
# the targets installed under their own names.
function(ptk_install_renamed target name)
  install(PROGRAMS "$<TARGET_FILE:${target}>" DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${name})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP AND NOT \"${CMAKE_STRIP}\" STREQUAL \"\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\"
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"cannot strip ${name}\")
      endif()
    endif()")
endfunction()

ptk_install_renamed(PTK ptk)
# PTK, the name the board's batch files call: a link to ptk beside it.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK ptk ${CMAKE_BINARY_DIR}/packaging/PTK SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/PTK DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET setup)
  ptk_install_renamed(setup ptk-setup)
endif()
install(TARGETS ptkview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET ptk-receive)
  install(TARGETS ptk-receive RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/man/ptk-receive.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/man/ptk.1 ${PROJECT_SOURCE_DIR}/man/ptk-setup.1 ${PROJECT_SOURCE_DIR}/man/ptkview.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The license in Debian's machine-readable form, where Debian keeps it for
# every package: /usr/share/doc/ptk/copyright.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(${CMAKE_CURRENT_LIST_DIR}/deb_package.cmake)
