add_test(NAME frontend.runner_cli
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/frontend/runner_cli.sh $<TARGET_FILE:velmora-run> ${CMAKE_BINARY_DIR}/carts/smoke.bin)
add_test(NAME frontend.xvfb_missing_image
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/frontend/xvfb_missing_image.sh $<TARGET_FILE:velmora>)
set_tests_properties(frontend.xvfb_missing_image PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60
                     RESOURCE_LOCK real_window)
add_test(NAME frontend.xvfb_window_keys
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/frontend/xvfb_window_keys.sh $<TARGET_FILE:velmora> ${CMAKE_BINARY_DIR}/carts/pad_echo.bin)
set_tests_properties(frontend.xvfb_window_keys PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
                     RESOURCE_LOCK real_window)
# Controllers through SDL's virtual joysticks, in velmora's main loop in a
# real window under Xvfb: a test program on the SDL backend.
add_executable(test_gamepad_sdl ${CMAKE_CURRENT_SOURCE_DIR}/frontend/sdl/gamepad_test.cpp)
velmora_link_machine(test_gamepad_sdl vel_platform_sdl)
target_link_libraries(test_gamepad_sdl PRIVATE GTest::gtest_main)
target_compile_definitions(test_gamepad_sdl PRIVATE VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(test_gamepad_sdl carts)
add_test(NAME frontend.xvfb_gamepad
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/frontend/sdl/gamepad.sh $<TARGET_FILE:test_gamepad_sdl>)
set_tests_properties(frontend.xvfb_gamepad PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                     RESOURCE_LOCK real_window)
# SDL's focus and drop events in velmora's main loop, in a real window.
add_executable(test_extras_sdl ${CMAKE_CURRENT_SOURCE_DIR}/frontend/sdl/extras_sdl_test.cpp)
velmora_link_machine(test_extras_sdl vel_platform_sdl)
target_link_libraries(test_extras_sdl PRIVATE GTest::gtest_main)
target_compile_definitions(test_extras_sdl PRIVATE VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(test_extras_sdl carts)
add_test(NAME frontend.xvfb_sdl_events
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/frontend/sdl/gamepad.sh $<TARGET_FILE:test_extras_sdl>)
set_tests_properties(frontend.xvfb_sdl_events PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                     RESOURCE_LOCK real_window)
# The menu entry and icon that cmake --install puts in place.
add_test(NAME frontend.install COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/frontend/install.sh ${CMAKE_BINARY_DIR})
set_tests_properties(frontend.install PROPERTIES TIMEOUT 60)
# Run-ahead and rewind driven by key scripts through velmora-run.
add_test(NAME frontend.run_ahead_rewind
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/frontend/run_ahead_rewind.sh $<TARGET_FILE:velmora-run> ${CMAKE_BINARY_DIR}/carts/pad_lag.bin)
set_tests_properties(frontend.run_ahead_rewind PROPERTIES TIMEOUT 300)
# Files that are not cartridges refused by name; cartridges of every kind still run.
add_test(NAME frontend.refusals
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/frontend/refusals.sh $<TARGET_FILE:velmora-run> ${CMAKE_BINARY_DIR}/carts ${CMAKE_SOURCE_DIR})
set_tests_properties(frontend.refusals PROPERTIES TIMEOUT 120)
add_test(NAME frontend.xvfb_pacing_warnings
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/frontend/xvfb_pacing_warnings.sh $<TARGET_FILE:velmora> ${CMAKE_BINARY_DIR}/carts/pad_echo.bin)
set_tests_properties(frontend.xvfb_pacing_warnings PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                     RESOURCE_LOCK real_window)
# Cheats and the volume keys through velmora-run.
add_test(NAME frontend.extras_runs
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/frontend/extras_runs.sh $<TARGET_FILE:velmora-run> ${CMAKE_BINARY_DIR}/carts)
set_tests_properties(frontend.extras_runs PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
