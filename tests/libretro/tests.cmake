# The test front end opens the core built here; RetroArch, where installed,
# plays it under Xvfb and its screenshot must be velmora-run's picture.
if(TARGET velmora_libretro)
  add_dependencies(test_libretro velmora_libretro)
  target_compile_definitions(test_libretro PRIVATE VELMORA_LIBRETRO_CORE="$<TARGET_FILE:velmora_libretro>")
  target_include_directories(test_libretro SYSTEM PRIVATE ${LIBRETRO_INCLUDE_DIR})
  target_link_libraries(test_libretro PRIVATE ${CMAKE_DL_LIBS})
endif()
# A sanitized core loads only into a program started with the sanitizer's
# runtime: RetroArch and Python's ctypes meet the release build's core.
if(TARGET velmora_libretro AND NOT VELMORA_SANITIZE)
  add_test(NAME libretro.retroarch_picture
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/libretro/retroarch_picture.sh $<TARGET_FILE:velmora_libretro>
            $<TARGET_FILE:velmora-run> ${CMAKE_BINARY_DIR}/carts ${CMAKE_SOURCE_DIR}/libretro)
  set_tests_properties(libretro.retroarch_picture PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180
                       RESOURCE_LOCK real_window)
  add_test(NAME libretro.install COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/libretro/install.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(libretro.install PROPERTIES TIMEOUT 60)
endif()
