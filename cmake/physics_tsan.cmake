# ThreadSanitizer check of the physics layer's threading against a Bullet
# built from Debian's source package with the sanitizer (cached under
# /var/cache/nubo/tsan-bullet, so only the first run on a machine builds it).
# Runs the concurrency test (must be clean) and a negative control (must race).
if(NOT BUILD_TESTING)
  return()
endif()
add_test(NAME physics.tsan
         COMMAND bash ${CMAKE_SOURCE_DIR}/tools/tsan-physics.sh ${CMAKE_BINARY_DIR}/tsan-physics)
set_tests_properties(physics.tsan PROPERTIES TIMEOUT 1800 COST 5000)
