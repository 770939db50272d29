# Plays a script in a real window on a virtual X display (xvfb-run) at the
# phone's 640x1136 and checks its exit status and that every `shot` of the
# script left its picture. Where xvfb-run is missing it says so, and the test
# counts as skipped (SKIP_REGULAR_EXPRESSION).
#   cmake -DRUNNER=... -DSCRIPT=... -DWORKDIR=... -P run_window_script.cmake
find_program(XVFB_RUN xvfb-run)
if(NOT XVFB_RUN)
  message("xvfb-run not found: window run skipped")
  return()
endif()
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 800x1200x24"
          env SDL_AUDIODRIVER=dummy
          ${RUNNER} --size 640x1136 --seed 20240601 --clock 1767225600 --data-dir ${WORKDIR}/data --script ${SCRIPT}
  WORKING_DIRECTORY ${WORKDIR}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 1500)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "window run: status ${rc}\n${err}")
endif()
if(NOT err MATCHES "Platform: window 640x1136 on x11")
  message(FATAL_ERROR "the run did not open a 640x1136 window on X11\n${err}")
endif()
file(STRINGS ${SCRIPT} shots REGEX "^shot ")
foreach(line IN LISTS shots)
  string(REGEX REPLACE "^shot +([^ #]+).*" "\\1" png "${line}")
  if(NOT EXISTS ${WORKDIR}/${png})
    message(FATAL_ERROR "the window run left no ${png}")
  endif()
endforeach()
