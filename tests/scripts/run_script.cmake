# Runs the desktop runner headless on a script in a fresh directory and checks
# its exit status (and, when given, a fragment of what it printed). With
# -DSAME_TWICE=FILE the script runs a second time in another directory and
# FILE (a dump it writes) must come out byte for byte the same: seed and
# clock fixed, the session is deterministic.
#   cmake -DRUNNER=... -DSCRIPT=... -DWORKDIR=... -DEXPECT_RC=0 [-DEXPECT_OUTPUT=...] [-DSAME_TWICE=state.json]
#         -P run_script.cmake
function(run_once dir)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  execute_process(
    COMMAND ${RUNNER} --headless --seed 20240601 --clock 1767225600 --data-dir ${dir}/data --script ${SCRIPT}
    WORKING_DIRECTORY ${dir}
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
endfunction()

run_once(${WORKDIR})
if(DEFINED SAME_TWICE)
  run_once(${WORKDIR}-again)
  file(READ ${WORKDIR}/${SAME_TWICE} first)
  file(READ ${WORKDIR}-again/${SAME_TWICE} second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "two runs with one seed and clock differ:\n${first}\n${second}")
  endif()
endif()
