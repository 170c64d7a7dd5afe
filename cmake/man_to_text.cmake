# SPDX-License-Identifier: Apache-2.0
# cmake -DGROFF=... -DIN=page.1 -DOUT=page.txt -P man_to_text.cmake: a manual
# page as plain text, without the terminal's bold and underline, with CR LF
# line ends.
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u ${IN}
                OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff failed on ${IN}: ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
