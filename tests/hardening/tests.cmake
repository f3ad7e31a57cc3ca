# The fuzz targets' entry points as replay drivers: each replays its seed
# corpus and its crash regressions (fuzz/regressions/TARGET) in this build.
foreach(t cartridge m68k vdp z80 sound gdb state sram settings archive keys)
  add_executable(fuzz_replay_${t} ${CMAKE_SOURCE_DIR}/fuzz/fuzz_${t}.cpp ${CMAKE_SOURCE_DIR}/fuzz/harness.cpp
                 ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  velmora_link_machine(fuzz_replay_${t} vel_platform_headless)
  add_test(NAME fuzz_replay_${t}
    COMMAND fuzz_replay_${t} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${t} ${CMAKE_SOURCE_DIR}/fuzz/regressions/${t})
  set_tests_properties(fuzz_replay_${t} PROPERTIES TIMEOUT 300)
  if(TARGET test_hardening)
    add_dependencies(test_hardening fuzz_replay_${t})
  endif()
endforeach()
