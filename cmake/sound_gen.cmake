# The sound generator: nubo_sound_gen <output folder> writes the game's
# sounds.  Its output is committed under assets/sounds; the tests link the
# generator code to check that regenerating gives the committed files byte
# for byte.
if(NOT NUBO_WITH_TOOLS)
  return()
endif()
add_library(nubo_sound_gen_lib STATIC ${CMAKE_SOURCE_DIR}/tools/sound_gen/sound_gen.cpp)
target_include_directories(nubo_sound_gen_lib PUBLIC ${CMAKE_SOURCE_DIR})
# No fused multiply-add: the samples must come out the same whatever the
# target machine flags.
target_compile_options(nubo_sound_gen_lib PRIVATE -Wall -Wextra -ffp-contract=off)
target_link_libraries(nubo_sound_gen_lib PUBLIC nubo_game)

add_executable(nubo_sound_gen ${CMAKE_SOURCE_DIR}/tools/sound_gen/main.cpp)
target_compile_options(nubo_sound_gen PRIVATE -Wall -Wextra)
target_link_libraries(nubo_sound_gen PRIVATE nubo_sound_gen_lib)

if(BUILD_TESTING)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL
    target_link_libraries nubo_tests PRIVATE nubo_sound_gen_lib)
endif()
