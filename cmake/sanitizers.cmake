# Sanitizer builds: -DNUBO_SANITIZE=address,undefined (or thread) instruments
# every target of this tree.  tools/run-sanitizers.sh makes such a build of
# the test suite and runs it; the test command runs that script as the ctest
# test `sanitizers` (skipped inside a sanitizer build itself).
set(NUBO_SANITIZE "" CACHE STRING "Sanitizers to build with, as for -fsanitize=")
if(NUBO_SANITIZE)
  add_compile_options(-fsanitize=${NUBO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${NUBO_SANITIZE})
elseif(BUILD_TESTING)
  add_test(NAME sanitizers
           COMMAND bash ${CMAKE_SOURCE_DIR}/tools/run-sanitizers.sh ${CMAKE_BINARY_DIR}/sanitizers)
  set_tests_properties(sanitizers PROPERTIES TIMEOUT 3600 RUN_SERIAL TRUE)
endif()
