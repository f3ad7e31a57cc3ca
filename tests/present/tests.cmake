# The picture in a real window at 1x, 3x, full screen and 4:3, under Xvfb
# (skipped without it).
add_test(NAME present_real_window
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/real_window.sh ${CMAKE_BINARY_DIR}/velmora
                 ${CMAKE_BINARY_DIR}/carts/vdp_ints.bin ${CMAKE_BINARY_DIR}/test_out/real_window)
# Five runs of velmora in the sanitizer build: slow on a busy machine. The
# real-window tests run one at a time (RESOURCE_LOCK): two at once have made
# velmora end early now and then.
set_tests_properties(present_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600
                     RESOURCE_LOCK real_window)
