# A window run (SDL's offscreen driver) keeps the window's size and place in the
# data directory when it closes, and the next run opens the window there.
#   cmake -DRUNNER=... -DWORKDIR=... -DSCRIPT=... -P window_place.cmake
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{SDL_RENDER_DRIVER} software)
# What the display drivers SDL loads keep at exit is theirs, not the game's.
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND ${RUNNER} --size 500x888 --data-dir ${WORKDIR} --script ${SCRIPT}
  RESULT_VARIABLE rc ERROR_VARIABLE err1 OUTPUT_QUIET TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "first window run: status ${rc}\n${err1}")
endif()
file(READ ${WORKDIR}/window.txt place)
if(NOT place MATCHES "^-?[0-9]+ -?[0-9]+ 500 888 0")
  message(FATAL_ERROR "window place not kept: '${place}'")
endif()
execute_process(COMMAND ${RUNNER} --data-dir ${WORKDIR} --script ${SCRIPT}
  RESULT_VARIABLE rc ERROR_VARIABLE err2 OUTPUT_QUIET TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT err2 MATCHES "window 500x888")
  message(FATAL_ERROR "second window run did not open at 500x888 (status ${rc})\n${err2}")
endif()
