# The program's pictures (splash and window icon) are bitmap files drawn by
# tools/make_splash.py; tools/pictures.py turns them into plain data built
# into the program, so an installed velmora needs no files beside it and
# reads no picture format at run time.
set(picture_resources ${CMAKE_SOURCE_DIR}/frontend/resources/splash.bmp ${CMAKE_SOURCE_DIR}/frontend/resources/icon.bmp)
set(picture_source ${CMAKE_BINARY_DIR}/generated/frontend/pictures_data.cpp)
add_custom_command(OUTPUT ${picture_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/frontend
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/pictures.py source ${picture_resources} ${picture_source}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/pictures.py ${picture_resources}
  COMMENT "Generating the built-in pictures")
target_sources(vel_frontend PRIVATE ${picture_source})

if(WIN32)
  # The Windows program's resources (platform/win32/velmora.rc): icon 105,
  # splash dialog 104, splash bitmap 103, in the forms Windows reads.
  set(WIN32_RES ${CMAKE_BINARY_DIR}/win32_resources)
  file(MAKE_DIRECTORY ${WIN32_RES})
  add_custom_command(
    OUTPUT ${WIN32_RES}/splash.bmp ${WIN32_RES}/icon.ico
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/pictures.py win32 ${picture_resources} ${WIN32_RES}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/pictures.py ${picture_resources}
    COMMENT "Converting the splash picture and icon for the Windows resources")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/win32/velmora.rc PROPERTIES
    OBJECT_DEPENDS "${WIN32_RES}/splash.bmp;${WIN32_RES}/icon.ico")
  # Programs elsewhere that take the resources too wait for this target.
  add_custom_target(win32_resource_files DEPENDS ${WIN32_RES}/splash.bmp ${WIN32_RES}/icon.ico)
  add_dependencies(velmora win32_resource_files)
  set_target_properties(velmora PROPERTIES WIN32_EXECUTABLE ON)
  target_sources(velmora PRIVATE ${CMAKE_SOURCE_DIR}/platform/win32/velmora.rc)
  target_include_directories(velmora PRIVATE ${WIN32_RES})
else()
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
    DEPENDS make-icon
    COMMENT "Making the menu icon")
  add_custom_target(icons ALL DEPENDS ${icon_files})

  # cmake --install: the program, its menu entry, its icon and its manual
  # page, under ~/.local
  # unless another prefix is given.
  if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND DEFINED ENV{HOME})
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Where cmake --install puts velmora" FORCE)
  endif()
  install(TARGETS velmora RUNTIME DESTINATION bin)
  install(FILES ${CMAKE_SOURCE_DIR}/frontend/resources/velmora.desktop DESTINATION share/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/frontend/resources/velmora.6 DESTINATION share/man/man6)
  foreach(size 32 128 256)
    install(FILES ${icon_dir}/velmora-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
            RENAME velmora.png)
  endforeach()
endif()
