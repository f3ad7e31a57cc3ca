# The on-screen message font: Terminus 12x6 from Debian's console-setup-linux,
# turned into a header at build time.
set(VELMORA_OSD_FONT /usr/share/consolefonts/Lat15-Terminus12x6.psf.gz CACHE FILEPATH
    "PSF2 console font of the on-screen messages")
set(osd_font_header ${CMAKE_BINARY_DIR}/generated/present/osd_font.h)
add_custom_command(OUTPUT ${osd_font_header}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/present
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/make_font.py ${VELMORA_OSD_FONT} ${osd_font_header}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_font.py ${VELMORA_OSD_FONT}
  COMMENT "Generating the on-screen message font")
target_sources(vel_frontend PRIVATE ${osd_font_header})
