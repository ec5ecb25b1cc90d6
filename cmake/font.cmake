# The game looks for its one font at "fonts/arial.ttf" in its working
# directory (assets/).  The font is Liberation Sans Regular from the Debian
# package fonts-liberation2 (SIL Open Font License 1.1), metric-compatible
# with Arial.  It is copied, never committed: assets/fonts/ is git-ignored.
set(NUBO_FONT_SOURCE /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
    CACHE FILEPATH "TrueType font installed as assets/fonts/arial.ttf")
set(NUBO_FONT_TARGET ${CMAKE_SOURCE_DIR}/assets/fonts/arial.ttf)

if(EXISTS ${NUBO_FONT_SOURCE})
  # At configure time, so that a fresh checkout has the font after cmake -S/-B
  # even before anything is built ...
  configure_file(${NUBO_FONT_SOURCE} ${NUBO_FONT_TARGET} COPYONLY)
  # ... and at build time, so that a deleted or replaced copy comes back.
  add_custom_command(
    OUTPUT ${NUBO_FONT_TARGET}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_SOURCE_DIR}/assets/fonts
    COMMAND ${CMAKE_COMMAND} -E copy ${NUBO_FONT_SOURCE} ${NUBO_FONT_TARGET}
    DEPENDS ${NUBO_FONT_SOURCE}
    COMMENT "Installing the game font as assets/fonts/arial.ttf")
  add_custom_target(nubo_font ALL DEPENDS ${NUBO_FONT_TARGET})
  add_dependencies(nubo_game nubo_font)
else()
  message(WARNING "Font ${NUBO_FONT_SOURCE} not found (Debian package fonts-liberation2): "
                  "the game will run without on-screen text.")
endif()
