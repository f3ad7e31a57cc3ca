# The program's pictures (splash and window icon) are bitmap files drawn by
# tools/make_splash.py; they are built into the program as byte arrays, so
# an installed velmora needs no files beside it.
set(resource_header ${CMAKE_BINARY_DIR}/generated/frontend/resource_data.h)
set(resource_text "// Generated from frontend/resources by tools/resources.cmake.\n#pragma once\n")
foreach(name splash icon)
  set(file ${CMAKE_SOURCE_DIR}/frontend/resources/${name}.bmp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND resource_text "inline constexpr unsigned char k_${name}_bmp[] = {\n${bytes}};\n")
endforeach()
file(CONFIGURE OUTPUT ${resource_header} CONTENT "${resource_text}" @ONLY)

# The menu entry's icon: the window icon as PNGs at the sizes desktops ask for.
add_executable(make-icon tools/make_icon.cpp)
velmora_link_machine(make-icon vel_platform_headless)
set(icon_dir ${CMAKE_BINARY_DIR}/generated/icons)
set(icon_files ${icon_dir}/velmora-32.png ${icon_dir}/velmora-128.png ${icon_dir}/velmora-256.png)
add_custom_command(OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  COMMAND make-icon 1 ${icon_dir}/velmora-32.png
  COMMAND make-icon 4 ${icon_dir}/velmora-128.png
  COMMAND make-icon 8 ${icon_dir}/velmora-256.png
  DEPENDS make-icon ${CMAKE_SOURCE_DIR}/frontend/resources/icon.bmp
  COMMENT "Making the menu icon")
add_custom_target(icons ALL DEPENDS ${icon_files})

# cmake --install: the program, its menu entry and its icon, under ~/.local
# unless another prefix is given.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND DEFINED ENV{HOME})
  set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Where cmake --install puts velmora" FORCE)
endif()
install(TARGETS velmora RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/frontend/resources/velmora.desktop DESTINATION share/applications)
foreach(size 32 128 256)
  install(FILES ${icon_dir}/velmora-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME velmora.png)
endforeach()
