add_test(NAME saves.velmora_run
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/saves/run_saves.sh $<TARGET_FILE:velmora-run> ${CMAKE_BINARY_DIR}/carts)
set_tests_properties(saves.velmora_run PROPERTIES TIMEOUT 180)
add_test(NAME saves.xvfb_state_keys
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/saves/xvfb_state_keys.sh $<TARGET_FILE:velmora> ${CMAKE_BINARY_DIR}/carts/sram_boots.bin)
set_tests_properties(saves.xvfb_state_keys PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
                     RESOURCE_LOCK real_window)
