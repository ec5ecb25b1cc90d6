# The soak run: the game's start-up and frame loop for many frames in a
# small window, driven by real X input, with a GL debug context
# (tests/soak/soak.cpp).  tools/run-soak.sh runs it under Xvfb.
if(NOT BUILD_TESTING)
  return()
endif()
find_path(NUBO_XTEST_INCLUDE X11/extensions/XTest.h)
find_library(NUBO_XTEST_LIBRARY Xtst)
if(NUBO_XTEST_INCLUDE AND NUBO_XTEST_LIBRARY)
  add_executable(nubo_soak ${CMAKE_SOURCE_DIR}/tests/soak/soak.cpp)
  target_compile_options(nubo_soak PRIVATE -Wall -Wextra)
  target_link_libraries(nubo_soak PRIVATE nubo_game ${NUBO_XTEST_LIBRARY} X11)
  if(NOT NUBO_SANITIZE AND NOT NUBO_FUZZ)
    # A shorter run in the test command; the full 20000 frames are
    # `bash tools/run-soak.sh`.
    set(NUBO_SOAK_CI_FRAMES 4000 CACHE STRING "Frames of the soak run in the test command")
    add_test(NAME soak COMMAND bash ${CMAKE_SOURCE_DIR}/tools/run-soak.sh $<TARGET_FILE:nubo_soak>
                               ${NUBO_SOAK_CI_FRAMES})
    set_tests_properties(soak PROPERTIES TIMEOUT 900 RESOURCE_LOCK game_window)
  endif()
else()
  message(WARNING "XTest headers missing (Debian package libxtst-dev): no soak program")
endif()
