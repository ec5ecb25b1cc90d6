# The level generator: nubo_level_gen <output folder> writes the puzzle
# level (model, materials, textures).  Its output is committed under
# assets/models/update/NewModel_without_PHYSX; the tests link the generator
# code to check that regenerating gives the committed files byte for byte.
if(NOT NUBO_WITH_TOOLS)
  return()
endif()
set(NUBO_LEVEL_GEN_DIR ${CMAKE_SOURCE_DIR}/tools/level_gen)
add_library(nubo_level_gen_lib STATIC
  ${NUBO_LEVEL_GEN_DIR}/clue_pictures.cpp
  ${NUBO_LEVEL_GEN_DIR}/image.cpp
  ${NUBO_LEVEL_GEN_DIR}/level_clues.cpp
  ${NUBO_LEVEL_GEN_DIR}/level_gen.cpp
  ${NUBO_LEVEL_GEN_DIR}/level_mtl.cpp
  ${NUBO_LEVEL_GEN_DIR}/level_obj.cpp
  ${NUBO_LEVEL_GEN_DIR}/level_textures.cpp
  ${NUBO_LEVEL_GEN_DIR}/level_ways.cpp
  ${NUBO_LEVEL_GEN_DIR}/obj_text.cpp)
target_include_directories(nubo_level_gen_lib PUBLIC ${CMAKE_SOURCE_DIR})
# No fused multiply-add: the pictures must come out byte for byte the same
# whatever the target machine flags.
target_compile_options(nubo_level_gen_lib PRIVATE -Wall -Wextra -ffp-contract=off)
target_link_libraries(nubo_level_gen_lib PUBLIC PkgConfig::STB)

add_executable(nubo_level_gen ${NUBO_LEVEL_GEN_DIR}/main.cpp)
target_compile_options(nubo_level_gen PRIVATE -Wall -Wextra)
target_link_libraries(nubo_level_gen PRIVATE nubo_level_gen_lib)

# The test executable is made after this file is read; link it once the
# top-level file is done.
if(BUILD_TESTING)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL
    target_link_libraries nubo_tests PRIVATE nubo_level_gen_lib)
endif()
