# SPDX-License-Identifier: Apache-2.0
# Makes the sample board afresh, runs PTK /D1 on it, tells what happened and
# lists the delivered records with ptkview.
# Run by the demo test:
#   cmake -DMAKE_BOARD=... -DPTK=... -DREPORT=... -DVIEW=... -DDIR=... -P demo.cmake
file(REMOVE_RECURSE "${DIR}")
execute_process(COMMAND "${MAKE_BOARD}" "${DIR}" COMMAND_ERROR_IS_FATAL ANY)
message("Sample board in ${DIR}; running PTK /D1 there:")
execute_process(COMMAND "${PTK}" /D1 WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE status)
execute_process(COMMAND "${REPORT}" "${DIR}" COMMAND_ERROR_IS_FATAL ANY)
message("\nWhat DATA/INTERNET.DAT holds, as ptkview lists it:\n")
execute_process(COMMAND "${VIEW}" DATA WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE view_status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "PTK ended with status ${status}")
endif()
if(NOT view_status EQUAL 0)
  message(FATAL_ERROR "ptkview ended with status ${view_status}")
endif()
