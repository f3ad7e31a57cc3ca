# gdb-multiarch, where installed, debugs the smoke cartridge through
# velmora-run's server; a hostile client over the socket must not break it.
add_dependencies(test_gdb cart_smoke)
add_test(NAME gdb.gdb_multiarch
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gdb/gdb_multiarch.sh $<TARGET_FILE:velmora-run> ${CMAKE_BINARY_DIR}/carts/smoke)
set_tests_properties(gdb.gdb_multiarch PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
add_test(NAME gdb.hostile_client
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gdb/hostile_client.py $<TARGET_FILE:velmora-run> ${CMAKE_BINARY_DIR}/carts/smoke.bin)
set_tests_properties(gdb.hostile_client PROPERTIES TIMEOUT 180)
add_test(NAME gdb.xvfb_window_held
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gdb/xvfb_window_held.sh $<TARGET_FILE:velmora> ${CMAKE_BINARY_DIR}/carts/smoke.bin)
set_tests_properties(gdb.xvfb_window_held PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK real_window)
