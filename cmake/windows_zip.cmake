# SPDX-License-Identifier: Apache-2.0
# The zip of the Windows programs, made by `cpack -G ZIP` in build-windows/:
# PTK.exe, setup.exe and ptkview.exe, their manual pages as text, the README
# and the license at its top, the pages of docs/ in docs.
set(PTK_ZIP_MAN ${CMAKE_BINARY_DIR}/man-text)
find_program(PTK_GROFF groff)
set(PTK_MAN_TEXTS)
foreach(page ptk ptk-setup ptkview)
  set(text ${PTK_ZIP_MAN}/${page}.txt)
  if(PTK_GROFF)
    # Plain ASCII text with CR LF line ends, as Notepad shows it.
    add_custom_command(OUTPUT ${text}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PTK_ZIP_MAN}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${PTK_GROFF} -DIN=${PROJECT_SOURCE_DIR}/man/${page}.1 -DOUT=${text}
              -P ${PROJECT_SOURCE_DIR}/cmake/man_to_text.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}.1 ${PROJECT_SOURCE_DIR}/cmake/man_to_text.cmake
      VERBATIM)
    list(APPEND PTK_MAN_TEXTS ${text})
  endif()
endforeach()
if(PTK_MAN_TEXTS)
  add_custom_target(man_texts ALL DEPENDS ${PTK_MAN_TEXTS})
  install(FILES ${PTK_MAN_TEXTS} DESTINATION .)
else()
  message(WARNING "groff not found: the zip will lack the manual pages")
endif()

install(TARGETS PTK ptkview RUNTIME DESTINATION .)
if(TARGET setup)
  install(TARGETS setup RUNTIME DESTINATION .)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
# The pages the README links to, where its links find them; windows.md is
# the Windows programs' own.
file(GLOB PTK_DOC_PAGES ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${PTK_DOC_PAGES} DESTINATION docs)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ptk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_PACKAGE_FILE_NAME ptk-${PROJECT_VERSION}-windows-x64)
# No folder of its own inside: unpacked into C:\PTK, the programs are
# C:\PTK\PTK.exe and so on, as docs/windows.md says.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
