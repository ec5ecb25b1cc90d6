# The icon generator: nubo_icon_gen <output folder> draws the game's desktop
# icons.  Its output is committed under packaging/icons; a test regenerates
# them and compares byte for byte.
if(NOT NUBO_WITH_TOOLS)
  return()
endif()
add_library(nubo_icon_gen_lib STATIC ${CMAKE_SOURCE_DIR}/tools/icon_gen/icon_gen.cpp)
target_include_directories(nubo_icon_gen_lib PUBLIC ${CMAKE_SOURCE_DIR})
# No fused multiply-add: the pictures must come out byte for byte the same
# whatever the target machine flags.
target_compile_options(nubo_icon_gen_lib PRIVATE -Wall -Wextra -ffp-contract=off)
target_link_libraries(nubo_icon_gen_lib PUBLIC PkgConfig::STB)

add_executable(nubo_icon_gen ${CMAKE_SOURCE_DIR}/tools/icon_gen/main.cpp)
target_compile_options(nubo_icon_gen PRIVATE -Wall -Wextra)
target_link_libraries(nubo_icon_gen PRIVATE nubo_icon_gen_lib)

if(BUILD_TESTING)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL
    target_link_libraries nubo_tests PRIVATE nubo_icon_gen_lib)
endif()
