# The 32-bit Windows build, cross-compiled with MinGW-w64 (scripts/build-windows,
# tool chain cmake/mingw-i686.cmake): the machine and front end as on Linux,
# the Win32 backend (platform/win32) for velmora.exe, the headless backend for
# velmora-run.exe, and the unit suites that need no host, as one test program
# run under Wine. Every program is linked statically: it needs no DLL beyond
# the system's.
include(cmake/velmora.cmake)
find_package(Threads REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# PNG files through stb's single-header codecs (Debian's libstb-dev): no
# library to cross-build and no DLL to ship.
find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# zlib: Debian's MinGW build of it (libz-mingw-w64-dev), linked statically.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
# speexdsp's resampler: its one source file, from Debian's source package
# (scripts/build-windows fetches it with apt-get source), built with floats.
set(VELMORA_SPEEXDSP_SOURCE "" CACHE PATH "Unpacked speexdsp source tree (scripts/build-windows fetches it)")
if(NOT EXISTS "${VELMORA_SPEEXDSP_SOURCE}/libspeexdsp/resample.c")
  message(FATAL_ERROR "speexdsp source not found at '${VELMORA_SPEEXDSP_SOURCE}': build with scripts/build-windows")
endif()
set(SPEEX_GEN ${CMAKE_BINARY_DIR}/generated/speex)
file(WRITE ${SPEEX_GEN}/speex/speexdsp_config_types.h.new
  "#pragma once\n#include <stdint.h>\ntypedef int16_t spx_int16_t;\ntypedef uint16_t spx_uint16_t;\n"
  "typedef int32_t spx_int32_t;\ntypedef uint32_t spx_uint32_t;\n")
file(COPY_FILE ${SPEEX_GEN}/speex/speexdsp_config_types.h.new ${SPEEX_GEN}/speex/speexdsp_config_types.h ONLY_IF_DIFFERENT)
add_library(speexdsp_resampler STATIC ${VELMORA_SPEEXDSP_SOURCE}/libspeexdsp/resample.c)
target_compile_definitions(speexdsp_resampler PRIVATE FLOATING_POINT EXPORT=)
target_include_directories(speexdsp_resampler SYSTEM PUBLIC ${VELMORA_SPEEXDSP_SOURCE}/include ${SPEEX_GEN})

# zstd (the rewind history): its library's C sources from Debian's source
# package (scripts/build-windows fetches it), without the assembly decoder.
set(VELMORA_ZSTD_SOURCE "" CACHE PATH "Unpacked zstd source tree (scripts/build-windows fetches it)")
if(NOT EXISTS "${VELMORA_ZSTD_SOURCE}/lib/zstd.h")
  message(FATAL_ERROR "zstd source not found at '${VELMORA_ZSTD_SOURCE}': build with scripts/build-windows")
endif()
file(GLOB ZSTD_SRCS ${VELMORA_ZSTD_SOURCE}/lib/common/*.c ${VELMORA_ZSTD_SOURCE}/lib/compress/*.c
     ${VELMORA_ZSTD_SOURCE}/lib/decompress/*.c)
add_library(zstd_static STATIC ${ZSTD_SRCS})
target_compile_definitions(zstd_static PRIVATE ZSTD_DISABLE_ASM XXH_NAMESPACE=ZSTD_)
target_include_directories(zstd_static SYSTEM PUBLIC ${VELMORA_ZSTD_SOURCE}/lib)

# libzip (cartridges in zip archives): built from Debian's source package
# with its own CMake by scripts/build-windows, against the MinGW zlib.
set(VELMORA_WINDOWS_DEPS "" CACHE PATH "Prefix of the libraries scripts/build-windows cross-builds")
find_package(libzip REQUIRED PATHS ${VELMORA_WINDOWS_DEPS} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
# inih: ini.h from Debian's libinih-dev, the parser built in (platform/win32/ini_stream.cpp).
find_file(INIH_HEADER ini.h PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${INIH_HEADER} DESTINATION ${CMAKE_BINARY_DIR}/generated/inih)

target_compile_definitions(velmora_options INTERFACE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 _USE_MATH_DEFINES)
target_link_options(velmora_options INTERFACE -static)

file(GLOB Z80_CORE_SRCS CONFIGURE_DEPENDS z80/z80_*.cpp)
add_library(vel_z80core STATIC ${Z80_CORE_SRCS})
target_link_libraries(vel_z80core PUBLIC velmora_options)
velmora_sources(MACHINE_SRCS base machine m68000 memory io z80 video sound cartridge)
list(REMOVE_ITEM MACHINE_SRCS ${Z80_CORE_SRCS})
add_library(vel_machine STATIC ${MACHINE_SRCS})
target_link_libraries(vel_machine PUBLIC vel_z80core velmora_options)
velmora_sources(FRONTEND_SRCS frontend present)
# Save files are the one front-end module on the host's file API: its Win32
# twin lives in platform/win32.
list(FILTER FRONTEND_SRCS EXCLUDE REGEX "/frontend/save_files\\.cpp$")
add_library(vel_frontend STATIC ${FRONTEND_SRCS} platform/win32/save_files_win32.cpp platform/win32/ini_stream.cpp)
target_include_directories(vel_frontend SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/generated/inih)
target_compile_definitions(vel_frontend PRIVATE ZIP_STATIC)
target_compile_options(vel_frontend PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/platform/win32/posix_compat.h>")
target_link_libraries(vel_frontend PUBLIC vel_machine velmora_options speexdsp_resampler libzip::zip ZLIB::ZLIB
                      zstd_static)
include(tools/font.cmake)
# The splash and icon bitmaps the front end has built in (as tools/resources.cmake
# makes them; its menu icon and install rules are for Linux).
set(resource_header ${CMAKE_BINARY_DIR}/generated/frontend/resource_data.h)
set(resource_text "// Generated from frontend/resources by cmake/windows.cmake.\n#pragma once\n")
foreach(name splash icon)
  set(file ${CMAKE_SOURCE_DIR}/frontend/resources/${name}.bmp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND resource_text "inline constexpr unsigned char k_${name}_bmp[] = {\n${bytes}};\n")
endforeach()
file(CONFIGURE OUTPUT ${resource_header} CONTENT "${resource_text}" @ONLY)
add_subdirectory(carts)

# Pieces both Windows backends share: threads with message queues on Win32
# threads, and the PNG codec.
set(WIN32_SHARED platform/win32/thread_win32.cpp platform/win32/png_stb.cpp platform/queue.cpp
    platform/tone_devices.cpp platform/wav_file.cpp platform/win32/net_win32.cpp)

set(PLATFORM_WIN32 platform/win32/win32_core.cpp platform/win32/win32_picture.cpp platform/win32/display_win32.cpp
    platform/win32/audio_win32.cpp platform/win32/tone_win32.cpp)
add_library(vel_platform_win32 STATIC ${PLATFORM_WIN32} ${WIN32_SHARED})
target_link_libraries(vel_platform_win32 PUBLIC velmora_options Threads::Threads winmm gdi32 user32)
target_include_directories(vel_platform_win32 SYSTEM PRIVATE ${STB_INCLUDE_DIR})

file(GLOB PLATFORM_HEADLESS CONFIGURE_DEPENDS platform/headless/*.cpp)
add_library(vel_platform_headless STATIC ${PLATFORM_HEADLESS} ${WIN32_SHARED})
target_link_libraries(vel_platform_headless PUBLIC velmora_options Threads::Threads winmm)
target_include_directories(vel_platform_headless SYSTEM PRIVATE ${STB_INCLUDE_DIR})

# The program's resources: icon 105, splash dialog 104, splash bitmap 103.
set(WIN32_RES ${CMAKE_BINARY_DIR}/win32_resources)
file(MAKE_DIRECTORY ${WIN32_RES})
add_custom_command(
  OUTPUT ${WIN32_RES}/splash.bmp ${WIN32_RES}/icon.ico
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/win32_resources.py
          ${CMAKE_SOURCE_DIR}/frontend/resources/splash.bmp ${CMAKE_SOURCE_DIR}/frontend/resources/icon.bmp ${WIN32_RES}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/win32_resources.py
          ${CMAKE_SOURCE_DIR}/frontend/resources/splash.bmp ${CMAKE_SOURCE_DIR}/frontend/resources/icon.bmp
  COMMENT "Converting the splash picture and icon for the Windows resources")
set_source_files_properties(platform/win32/velmora.rc PROPERTIES
  OBJECT_DEPENDS "${WIN32_RES}/splash.bmp;${WIN32_RES}/icon.ico")

add_executable(velmora WIN32 frontend/velmora_main.cpp platform/win32/velmora.rc)
target_include_directories(velmora PRIVATE ${WIN32_RES})
velmora_link_machine(velmora vel_platform_win32)

add_executable(velmora-run tools/velmora_run.cpp tools/run_outputs.cpp)
velmora_link_machine(velmora-run vel_platform_headless)

# The suites that need no host, in one program (each Wine start is slow):
# every test of these folders except those that start other programs
# through a shell, plus the Win32 backend's own tests.
if(VELMORA_TESTS)
  enable_testing()
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  set(win_test_srcs "")
  foreach(folder m68000 z80 memory video sound cartridge machine)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    list(APPEND win_test_srcs ${srcs})
  endforeach()
  list(FILTER win_test_srcs EXCLUDE REGEX
       "/(video/carts_test|video/whole_frame_carts_test|sound/fm_cart_test|sound/psg_capture_test|z80/cart_test)\\.cpp$")
  file(GLOB win32_test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/win32/*.cpp)

  add_executable(test_windows ${win_test_srcs})
  velmora_link_machine(test_windows vel_platform_headless)
  target_link_libraries(test_windows PRIVATE gtest_main)
  add_executable(test_win32 ${win32_test_srcs} platform/win32/velmora.rc)
  target_include_directories(test_win32 PRIVATE ${WIN32_RES})
  velmora_link_machine(test_win32 vel_platform_win32)
  target_link_libraries(test_win32 PRIVATE gtest_main)
  foreach(t test_windows test_win32)
    target_compile_definitions(${t} PRIVATE
      VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}"
      VELMORA_SHARED_DIR="${CMAKE_SOURCE_DIR}/../shared")
    add_dependencies(${t} carts)
  endforeach()
  if(TARGET z80_programs)
    add_dependencies(test_windows z80_programs)
  endif()
endif()

# The tests under Wine (64-bit Wine, so the 64-bit build: scripts/build-windows
# says why). The fixture makes one prefix; each test runs in a copy of its own
# (tests/windows/wine.sh), so that their Wine servers and displays are apart.
if(VELMORA_TESTS)
  set(WINE_SH ${CMAKE_SOURCE_DIR}/tests/windows/wine.sh)
  set(WINE_BASE ${CMAKE_BINARY_DIR}/wineprefix)
  set(WINE_OWN ${CMAKE_BINARY_DIR}/wineprefixes)
  set(TEST_OUT ${CMAKE_BINARY_DIR}/test_out)
  set(VELMORA_LINUX_BUILD ${CMAKE_SOURCE_DIR}/build/release CACHE PATH "The Linux build the Windows pictures are compared with")
  add_test(NAME windows.prefix COMMAND ${WINE_SH} ${WINE_BASE} wineboot --init)
  add_test(NAME windows.unit_suites
    COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/unit_suites.sh ${WINE_SH} ${WINE_OWN}/units $<TARGET_FILE:test_windows>
            ${TEST_OUT}/unit_suites)
  add_test(NAME windows.win32_backend
    COMMAND sh -c "command -v xvfb-run >/dev/null || { echo 'xvfb-run not found: skipped'; exit 77; }; exec xvfb-run -a -s '-screen 0 800x600x24' \"$@\"" sh
            ${WINE_SH} ${WINE_OWN}/backend $<TARGET_FILE:test_win32>)
  add_test(NAME windows.screenshot_demo
    COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/screenshot.sh ${WINE_SH} ${WINE_OWN}/screenshot $<TARGET_FILE:velmora-run>
            ${VELMORA_LINUX_BUILD}/velmora-run ${TEST_OUT}/screenshot 120)
  add_test(NAME windows.screenshot_cart
    COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/screenshot.sh ${WINE_SH} ${WINE_OWN}/screenshot_cart $<TARGET_FILE:velmora-run>
            ${VELMORA_LINUX_BUILD}/velmora-run ${TEST_OUT}/screenshot_cart 60 ${CMAKE_BINARY_DIR}/carts/vdp_ints.bin)
  add_test(NAME windows.real_window
    COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/real_window.sh ${WINE_SH} ${WINE_OWN}/window $<TARGET_FILE:velmora>
            ${CMAKE_BINARY_DIR}/carts/vdp_ints.bin ${TEST_OUT}/real_window)
  add_test(NAME windows.missing_image
    COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/missing_image.sh ${WINE_SH} ${WINE_OWN}/missing $<TARGET_FILE:velmora>
            ${TEST_OUT}/missing_image)
  set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine_prefix SKIP_RETURN_CODE 77 TIMEOUT 600)
  set_tests_properties(windows.unit_suites windows.win32_backend windows.screenshot_demo windows.screenshot_cart
    windows.real_window windows.missing_image PROPERTIES FIXTURES_REQUIRED wine_prefix SKIP_RETURN_CODE 77
    TIMEOUT 600 ENVIRONMENT "VELMORA_WINE_BASE=${WINE_BASE}")
  file(MAKE_DIRECTORY ${WINE_OWN})
endif()
