# SPDX-License-Identifier: Apache-2.0
# cmake -DGROFF=... -DIN=page.1 -DOUT=page.txt -P man_to_text.cmake: a manual
# page as plain text for Notepad: no overstrike of any kind (the terminal's
# bold and underline, and the bullet, which -Tascii makes "+" struck over by
# "o"; here it is "*"), with CR LF line ends.
file(WRITE ${OUT}.bullet ".char \\(bu *\n")
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u -P-o ${OUT}.bullet ${IN}
                OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
file(REMOVE ${OUT}.bullet)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff failed on ${IN}: ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
