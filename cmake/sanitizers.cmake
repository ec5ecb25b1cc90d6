# Sanitizer builds: -DNUBO_SANITIZE=address,undefined (or thread) instruments
# every target of this tree.  tools/run-sanitizers.sh makes such a build of
# the test suite and runs it; the test command runs that script as the ctest
# test `sanitizers` (skipped inside a sanitizer build itself).
set(NUBO_SANITIZE "" CACHE STRING "Sanitizers to build with, as for -fsanitize=")
if(NUBO_SANITIZE)
  add_compile_options(-fsanitize=${NUBO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${NUBO_SANITIZE})
elseif(BUILD_TESTING)
  # On a virtual display of its own (the script starts one when there is
  # none), so that it runs beside the other tests: its instrumented game
  # takes key presses that must reach no other window.
  add_test(NAME sanitizers
           COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY
                   bash ${CMAKE_SOURCE_DIR}/tools/run-sanitizers.sh ${CMAKE_BINARY_DIR}/sanitizers)
  set_tests_properties(sanitizers PROPERTIES TIMEOUT 3600 COST 10000)
endif()
