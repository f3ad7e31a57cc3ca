add_test(NAME frontend.runner_cli
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/frontend/runner_cli.sh $<TARGET_FILE:velmora-run> ${CMAKE_BINARY_DIR}/carts/smoke.bin)
add_test(NAME frontend.xvfb_missing_image
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/frontend/xvfb_missing_image.sh $<TARGET_FILE:velmora>)
set_tests_properties(frontend.xvfb_missing_image PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
add_test(NAME frontend.xvfb_window_keys
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/frontend/xvfb_window_keys.sh $<TARGET_FILE:velmora> ${CMAKE_BINARY_DIR}/carts/pad_echo.bin)
set_tests_properties(frontend.xvfb_window_keys PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
