# The Windows build's tests, run under Wine (64-bit Wine, so the 64-bit
# build: scripts/build-windows says why): the machine's suites in one program
# (test_windows, from tests/CMakeLists.txt), the Win32 backend's own tests,
# and the programs run as a user runs them. The fixture makes one prefix;
# each test runs in a copy of its own (wine.sh), so that their Wine servers
# and displays are apart.
velmora_test_program(test_windows vel_platform_headless ${wine_srcs})
if(TARGET z80_programs)
  add_dependencies(test_windows z80_programs)
endif()
file(GLOB win32_test_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/win32/*.cpp)
velmora_test_program(test_win32 ${WINDOW_BACKEND} ${win32_test_srcs} ${CMAKE_SOURCE_DIR}/platform/win32/velmora.rc)
target_include_directories(test_win32 PRIVATE ${WIN32_RES})
add_dependencies(test_win32 win32_resource_files)

set(WINE_SH ${CMAKE_CURRENT_LIST_DIR}/wine.sh)
set(WINE_BASE ${CMAKE_BINARY_DIR}/wineprefix)
set(WINE_OWN ${CMAKE_BINARY_DIR}/wineprefixes)
set(TEST_OUT ${CMAKE_BINARY_DIR}/test_out)
set(VELMORA_LINUX_BUILD ${CMAKE_SOURCE_DIR}/build/release CACHE PATH "The Linux build the Windows pictures are compared with")
add_test(NAME windows.prefix COMMAND ${WINE_SH} ${WINE_BASE} wineboot --init)
add_test(NAME windows.unit_suites
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/unit_suites.sh ${WINE_SH} ${WINE_OWN}/units $<TARGET_FILE:test_windows>
          ${TEST_OUT}/unit_suites)
add_test(NAME windows.win32_backend
  COMMAND sh -c "command -v xvfb-run >/dev/null || { echo 'xvfb-run not found: skipped'; exit 77; }; exec xvfb-run -a -s '-screen 0 800x600x24 -noreset' \"$@\"" sh
          ${WINE_SH} ${WINE_OWN}/backend $<TARGET_FILE:test_win32>)
add_test(NAME windows.screenshot_demo
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/screenshot.sh ${WINE_SH} ${WINE_OWN}/screenshot $<TARGET_FILE:velmora-run>
          ${VELMORA_LINUX_BUILD}/velmora-run ${TEST_OUT}/screenshot 120)
add_test(NAME windows.screenshot_cart
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/screenshot.sh ${WINE_SH} ${WINE_OWN}/screenshot_cart $<TARGET_FILE:velmora-run>
          ${VELMORA_LINUX_BUILD}/velmora-run ${TEST_OUT}/screenshot_cart 60 ${CMAKE_BINARY_DIR}/carts/vdp_ints.bin)
add_test(NAME windows.real_window
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/real_window.sh ${WINE_SH} ${WINE_OWN}/window $<TARGET_FILE:velmora>
          ${CMAKE_BINARY_DIR}/carts/vdp_ints.bin ${TEST_OUT}/real_window)
add_test(NAME windows.missing_image
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/missing_image.sh ${WINE_SH} ${WINE_OWN}/missing $<TARGET_FILE:velmora>
          ${TEST_OUT}/missing_image)
# Without any XInput library the program still starts and runs.
add_test(NAME windows.real_window_no_xinput
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/real_window.sh ${WINE_SH} ${WINE_OWN}/window_no_xinput $<TARGET_FILE:velmora>
          ${CMAKE_BINARY_DIR}/carts/vdp_ints.bin ${TEST_OUT}/real_window_no_xinput "xinput1_4,xinput1_3,xinput9_1_0=")
add_test(NAME windows.user_folders
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/user_folders.sh ${WINE_SH} ${WINE_OWN}/user_folders $<TARGET_FILE:velmora>
          ${CMAKE_BINARY_DIR}/carts/sram_boots.bin ${TEST_OUT}/user_folders)
set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine_prefix SKIP_RETURN_CODE 77 TIMEOUT 600)
set_tests_properties(windows.unit_suites windows.win32_backend windows.screenshot_demo windows.screenshot_cart
  windows.real_window windows.missing_image windows.real_window_no_xinput windows.user_folders PROPERTIES FIXTURES_REQUIRED wine_prefix SKIP_RETURN_CODE 77
  TIMEOUT 600 ENVIRONMENT "VELMORA_WINE_BASE=${WINE_BASE}")
# Two programs in real windows under Wine at once have failed to start their
# windows on a loaded machine: the added window tests run alone.
set_tests_properties(windows.real_window_no_xinput windows.user_folders PROPERTIES RUN_SERIAL TRUE)
# About three hundred Wine starts, two at a time: on a machine busy with other
# work they have taken more than ten minutes.
set_tests_properties(windows.unit_suites PROPERTIES TIMEOUT 1800)
file(MAKE_DIRECTORY ${WINE_OWN})
