# The demo in a real window under Xvfb, started with no argument as the
# README's first command starts it.
add_test(NAME demo.xvfb_window
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/demo/xvfb_demo.sh $<TARGET_FILE:velmora>
          ${CMAKE_BINARY_DIR}/tests_demo_out/window.png)
set_tests_properties(demo.xvfb_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                     RESOURCE_LOCK real_window)
