# SPDX-License-Identifier: Apache-2.0
# cmake -DBUILD=build-windows -DOBJDUMP=... -DDOCS=docs/windows.md -P
# zip_check.cmake: cpack -G ZIP makes the zip a sysop unpacks, with the three
# programs, their manual pages as plain text, the README and the license at
# its top, where the page's paths in C:\PTK find them; and the programs
# need no DLL beyond the ones every Windows has.
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${out}")
endif()
file(GLOB zips ${BUILD}/ptk-*-windows-x64.zip)
list(LENGTH zips n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one zip, found: ${zips}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zips} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list ${zips}")
endif()
# At the top of the zip, with no folder around them: unpacked into C:\PTK,
# the programs are C:\PTK\PTK.exe and so on.
set(listing "\n${listing}")
foreach(name PTK.exe setup.exe ptkview.exe ptk.txt ptk-setup.txt ptkview.txt README.md LICENSE.txt docs/windows.md)
  if(NOT listing MATCHES "\n${name}\n")
    message(FATAL_ERROR "${name} is not at the top of the zip:\n${listing}")
  endif()
endforeach()
# Every file docs/windows.md names in C:\PTK is where the zip puts it.
file(READ ${DOCS} page)
string(REGEX MATCHALL "C:\\\\PTK\\\\[A-Za-z0-9._-]+" named "${page}")
if(NOT named)
  message(FATAL_ERROR "${DOCS} names nothing in C:\\PTK")
endif()
list(REMOVE_DUPLICATES named)
foreach(path ${named})
  string(REPLACE "C:\\PTK\\" "" name "${path}")
  if(NOT listing MATCHES "\n${name}\n")
    message(FATAL_ERROR "${DOCS} names ${path}, which the zip unpacked into C:\\PTK does not hold:\n${listing}")
  endif()
endforeach()
# The manual pages as Notepad shows them: no backspace overstrike, nothing
# but printable ASCII, every line ended by CR LF.
set(unpacked ${BUILD}/zip-check)
file(REMOVE_RECURSE ${unpacked})
file(MAKE_DIRECTORY ${unpacked})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zips} WORKING_DIRECTORY ${unpacked} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${zips}")
endif()
foreach(page ptk.txt ptk-setup.txt ptkview.txt)
  # As bytes (file(READ) as text drops the CRs): " 50 54 4b ...".
  file(READ ${unpacked}/${page} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" " \\1" bytes "${hex}")
  string(REPLACE " 0d 0a" "" bare "${bytes}")
  string(REGEX MATCH " (0[0-9a-f]|1[0-9a-f]|7f|[89a-f][0-9a-f])" odd "${bare}")
  if(NOT odd STREQUAL "")
    message(FATAL_ERROR "${page} holds byte${odd} (a backspace is 08, a lone CR 0d, a lone LF 0a): "
                        "not plain text with CR LF line ends")
  endif()
endforeach()
file(REMOVE_RECURSE ${unpacked})
foreach(program PTK setup ptkview)
  execute_process(COMMAND ${OBJDUMP} -p ${BUILD}/bin/${program}.exe OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${dump}")
  foreach(dll ${dlls})
    string(REPLACE "DLL Name: " "" dll "${dll}")
    string(TOUPPER "${dll}" dll)
    if(NOT dll MATCHES "^(KERNEL32|MSVCRT|USER32|ADVAPI32)\\.DLL$")
      message(FATAL_ERROR "${program}.exe needs ${dll}")
    endif()
  endforeach()
endforeach()
message(STATUS "${zips}:\n${listing}")
