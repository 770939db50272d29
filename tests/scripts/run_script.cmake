# Runs the desktop runner headless on a script in a fresh directory and checks
# its exit status (and, when given, a fragment of what it printed).
#   cmake -DRUNNER=... -DSCRIPT=... -DWORKDIR=... -DEXPECT_RC=0 [-DEXPECT_OUTPUT=...] -P run_script.cmake
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(
  COMMAND ${RUNNER} --headless --seed 20240601 --clock 1767225600 --data-dir ${WORKDIR}/data --script ${SCRIPT}
  WORKING_DIRECTORY ${WORKDIR}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 300)
if(NOT "${rc}" STREQUAL "${EXPECT_RC}")
  message(FATAL_ERROR "exit status ${rc}, expected ${EXPECT_RC}\n${err}")
endif()
if(DEFINED EXPECT_OUTPUT AND NOT "${out}${err}" MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "output lacks '${EXPECT_OUTPUT}'\n${err}")
endif()
