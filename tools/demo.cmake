# Makes the sample board afresh, runs PTK /D1 on it and tells what happened.
# Run by the demo test:  cmake -DMAKE_BOARD=... -DPTK=... -DREPORT=... -DDIR=... -P demo.cmake
file(REMOVE_RECURSE "${DIR}")
execute_process(COMMAND "${MAKE_BOARD}" "${DIR}" COMMAND_ERROR_IS_FATAL ANY)
message("Sample board in ${DIR}; running PTK /D1 there:")
execute_process(COMMAND "${PTK}" /D1 WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE status)
execute_process(COMMAND "${REPORT}" "${DIR}" COMMAND_ERROR_IS_FATAL ANY)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "PTK ended with status ${status}")
endif()
