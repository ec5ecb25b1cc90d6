# The installed game: `cmake --install build --prefix P` puts
#   P/libexec/nubo/nubo          the game
#   P/share/nubo/                its shaders, level, sounds, font and default config.txt
#   P/bin/nubo                   the launcher (packaging/nubo.sh): runs the game
#                                with --data P/share/nubo in the player's settings folder
#   P/share/applications/nubo.desktop and P/share/icons/hicolor/*/apps/nubo.png
# and CPack makes the Debian package nubo_<version>_amd64.deb of the same
# layout under /usr (cpack -G DEB in the build folder).
# Installing and packaging take the game as built (cmake --build build
# --target nubo), without building every test and benchmark first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
install(TARGETS nubo RUNTIME DESTINATION libexec/nubo)
install(DIRECTORY ${NUBO_ASSETS_DIR}/ DESTINATION share/nubo
        FILES_MATCHING
        PATTERN "*_vs.txt" PATTERN "*_fs.txt" PATTERN "*_gs.txt" PATTERN "config.txt"
        PATTERN "*.ttf" PATTERN "*.wav" PATTERN "*.obj" PATTERN "*.mtl" PATTERN "*.png" PATTERN "*.bmp")
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/nubo.sh DESTINATION bin RENAME nubo)

# The menu entry starts the launcher by its full installed path: quoted in
# Exec (a command line) when it holds a blank, bare in TryExec (a path).
install(CODE "
  set(NUBO_LAUNCHER_PATH \"\${CMAKE_INSTALL_PREFIX}/bin/nubo\")
  set(NUBO_LAUNCHER \"\${NUBO_LAUNCHER_PATH}\")
  if(NUBO_LAUNCHER MATCHES \" \")
    set(NUBO_LAUNCHER \"\\\"\${NUBO_LAUNCHER}\\\"\")
  endif()
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/nubo.desktop.in\" \"${CMAKE_BINARY_DIR}/nubo.desktop\" @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/nubo.desktop DESTINATION share/applications)
foreach(size 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/nubo-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME nubo.png)
endforeach()
# The font's licence travels with the copy of it.
if(EXISTS /usr/share/doc/fonts-liberation2/copyright)
  install(FILES /usr/share/doc/fonts-liberation2/copyright
          DESTINATION share/doc/nubo RENAME copyright.fonts-liberation2)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nubo)
set(CPACK_PACKAGE_VENDOR "Nubo developers")
set(CPACK_PACKAGE_CONTACT "Nubo developers <nubo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person 3D puzzle game")
set(CPACK_PACKAGE_DESCRIPTION "Walk the level, find the seven code stations and solve them in order; \
each solved code moves part of the level out of your way until the end banner shows.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The run-time libraries, as dpkg-shlibdeps finds them from the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
