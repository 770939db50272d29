# Plays a script twice with one seed and one clock, headless and in a real
# window on a virtual X display (xvfb-run) at the phone's 640x1136, and checks
# that both end with status 0 and that every `shot` and `dump` of the script
# came out byte for byte the same: a script plays on the virtual clock either
# way, and a window of the frame's size shows the headless pixels. Where
# xvfb-run is missing it says so, and the test counts as skipped
# (SKIP_REGULAR_EXPRESSION).
# -DPACE=ON paces the window run at 60 frames a second.
#   cmake -DRUNNER=... -DSCRIPT=... -DWORKDIR=... [-DPACE=ON] -P run_window_script.cmake
find_program(XVFB_RUN xvfb-run)
if(NOT XVFB_RUN)
  message("xvfb-run not found: window run skipped")
  return()
endif()
set(args --size 640x1136 --seed 20240601 --clock 1767225600 --script ${SCRIPT})
foreach(run headless window)
  file(REMOVE_RECURSE ${WORKDIR}/${run})
  file(MAKE_DIRECTORY ${WORKDIR}/${run})
endforeach()

execute_process(
  COMMAND env SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
          ${RUNNER} --headless ${args} --data-dir ${WORKDIR}/headless/data
  WORKING_DIRECTORY ${WORKDIR}/headless
  RESULT_VARIABLE rc
  ERROR_VARIABLE err
  OUTPUT_QUIET
  TIMEOUT 300)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "headless run: status ${rc}\n${err}")
endif()

set(pace "")
if(PACE)
  set(pace --pace)
endif()
string(TIMESTAMP start "%s")
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 800x1200x24"
          env SDL_AUDIODRIVER=dummy
          ${RUNNER} ${args} ${pace} --data-dir ${WORKDIR}/window/data
  WORKING_DIRECTORY ${WORKDIR}/window
  RESULT_VARIABLE rc
  ERROR_VARIABLE err
  OUTPUT_QUIET
  TIMEOUT 1500)
string(TIMESTAMP end "%s")
math(EXPR seconds "${end} - ${start}")
message("window run: ${seconds} s")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "window run: status ${rc}\n${err}")
endif()
if(NOT err MATCHES "Platform: window 640x1136 on x11")
  message(FATAL_ERROR "the run did not open a 640x1136 window on X11\n${err}")
endif()

file(STRINGS ${SCRIPT} outputs REGEX "^(shot|dump) ")
if(NOT outputs)
  message(FATAL_ERROR "${SCRIPT} has no shot or dump to compare")
endif()
set(differ "")
foreach(line IN LISTS outputs)
  string(REGEX REPLACE "^(shot|dump) +([^ #]+).*" "\\2" name "${line}")
  foreach(run headless window)
    if(NOT EXISTS ${WORKDIR}/${run}/${name})
      message(FATAL_ERROR "the ${run} run left no ${name}")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORKDIR}/headless/${name} ${WORKDIR}/window/${name}
    RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND differ ${name})
  endif()
endforeach()
if(differ)
  message(FATAL_ERROR "the window run differs from the headless one in: ${differ} (both in ${WORKDIR})")
endif()
list(LENGTH outputs count)
message("headless and window runs alike in all ${count} shots and dumps")
