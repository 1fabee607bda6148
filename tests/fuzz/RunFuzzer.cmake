# Runs one fuzzer for SECONDS over a fresh copy of its corpus, so the seeds in the source tree
# never change. Fails when the fuzzer finds a crash or a broken property.
file(REMOVE_RECURSE "${WORK}")
file(COPY "${CORPUS}/" DESTINATION "${WORK}")
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -max_len=4096 -timeout=20 -print_final_stats=1 "${WORK}"
  WORKING_DIRECTORY "${WORK}/.."
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the crashing input is in the working directory")
endif()
