# libFuzzer targets for the readers of untrusted bytes: the settings file,
# texture images and sound files.  They need clang: tools/run-fuzzers.sh configures a
# clang build with -DNUBO_FUZZ=ON, builds them and runs each for a bounded
# time; the test command runs that script as the ctest test `fuzz`.
option(NUBO_FUZZ "Build the libFuzzer targets (clang only)" OFF)
set(NUBO_FUZZ_SECONDS 60 CACHE STRING "Seconds each fuzz target runs in the ctest test `fuzz`")

if(NUBO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "NUBO_FUZZ needs clang (CXX=clang++)")
  endif()
  set(fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                 -fno-omit-frame-pointer)
  set(fuzz_dir ${CMAKE_SOURCE_DIR}/tests/fuzz)

  # The settings reader, the game state it writes and the writer the options
  # screen uses (applyConfigFile, with the window and the picture quality, is
  # apart in config_apply.cpp).
  add_executable(nubo_fuzz_config ${fuzz_dir}/config_file_fuzz.cpp
                 ${CMAKE_SOURCE_DIR}/app/config_file.cpp ${CMAKE_SOURCE_DIR}/app/config_write.cpp
                 ${CMAKE_SOURCE_DIR}/app/controls.cpp
                 ${CMAKE_SOURCE_DIR}/app/game_state.cpp
                 ${CMAKE_SOURCE_DIR}/render/quality.cpp)
  target_link_libraries(nubo_fuzz_config PRIVATE PkgConfig::GLFW3)

  # Texture decoding, with the image decoder compiled in (instrumented) rather
  # than taken from the system library.
  add_executable(nubo_fuzz_texture ${fuzz_dir}/texture_fuzz.cpp ${fuzz_dir}/stb_image_instrumented.cpp
                 ${CMAKE_SOURCE_DIR}/scene/texture.cpp)
  target_include_directories(nubo_fuzz_texture PRIVATE /usr/include/stb)
  target_link_libraries(nubo_fuzz_texture PRIVATE PkgConfig::EPOXY)

  # The sound-file reader.
  add_executable(nubo_fuzz_wave ${fuzz_dir}/wave_file_fuzz.cpp ${CMAKE_SOURCE_DIR}/audio/wave_file.cpp)

  foreach(target nubo_fuzz_config nubo_fuzz_texture nubo_fuzz_wave)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_definitions(${target} PRIVATE GLM_FORCE_CTOR_INIT GLFW_INCLUDE_NONE)
    target_compile_options(${target} PRIVATE ${fuzz_flags} -Wall -Wextra)
    target_link_options(${target} PRIVATE ${fuzz_flags})
  endforeach()
  # The decoder copies zero bytes from a null pointer for an empty PNG data
  # chunk: undefined on paper, harmless in fact, and not ours to change.
  # Every other check stays (one found a real overrun in its JPEG reader).
  target_compile_options(nubo_fuzz_texture PRIVATE -fno-sanitize=nonnull-attribute)
elseif(NOT NUBO_SANITIZE AND BUILD_TESTING)
  add_test(NAME fuzz COMMAND bash ${CMAKE_SOURCE_DIR}/tools/run-fuzzers.sh
                             ${CMAKE_BINARY_DIR}/fuzz ${NUBO_FUZZ_SECONDS})
  # No window: it runs beside the other tests.
  set_tests_properties(fuzz PROPERTIES TIMEOUT 1800 COST 3000)
endif()
