add_test(NAME saves.velmora_run
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/saves/run_saves.sh $<TARGET_FILE:velmora-run> ${CMAKE_BINARY_DIR}/carts)
set_tests_properties(saves.velmora_run PROPERTIES TIMEOUT 180)
add_test(NAME saves.xvfb_state_keys
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/saves/xvfb_state_keys.sh $<TARGET_FILE:velmora> ${CMAKE_BINARY_DIR}/carts/sram_boots.bin)
set_tests_properties(saves.xvfb_state_keys PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
                     RESOURCE_LOCK real_window)
find_program(VELMORA_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT VELMORA_PYTHON3)
  find_program(VELMORA_PYTHON3 NAMES python3)
endif()
add_test(NAME saves.kill_sram
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/saves/kill_sram.sh $<TARGET_FILE:velmora-run> ${CMAKE_BINARY_DIR}/carts/sram_churn.bin
          ${VELMORA_PYTHON3})
set_tests_properties(saves.kill_sram PROPERTIES TIMEOUT 600)
add_test(NAME saves.signals
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/saves/signals.sh $<TARGET_FILE:velmora-run> $<TARGET_FILE:velmora>
          ${CMAKE_BINARY_DIR}/carts/sram_churn.bin ${VELMORA_PYTHON3})
set_tests_properties(saves.signals PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RESOURCE_LOCK real_window)
add_test(NAME saves.xvfb_damaged_files
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/saves/xvfb_damaged_files.sh $<TARGET_FILE:velmora> ${CMAKE_BINARY_DIR}/carts/sram_boots.bin
          ${VELMORA_PYTHON3})
set_tests_properties(saves.xvfb_damaged_files PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RESOURCE_LOCK real_window)
