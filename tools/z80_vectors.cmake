# Tools of the build host's tests (a cross build cannot run them):
# z80-vectors runs the Z80 core (alone, without the machine) against
# single-instruction test vectors; z80-cpm runs CP/M programs (console output
# through BDOS) on the core.
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(z80-vectors tools/z80_vectors.cpp tools/vector_files.cpp)
  target_link_libraries(z80-vectors PRIVATE vel_z80core velmora_options ZLIB::ZLIB)
  add_executable(z80-cpm tools/z80_cpm.cpp)
  target_link_libraries(z80-cpm PRIVATE vel_z80core velmora_options)
endif()
