# z80-vectors: runs the Z80 core (alone, without the machine) against single-instruction test vectors.
find_package(ZLIB)
if(ZLIB_FOUND)
  add_executable(z80-vectors tools/z80_vectors.cpp tools/vector_files.cpp)
  target_link_libraries(z80-vectors PRIVATE vel_z80core velmora_options ZLIB::ZLIB)
endif()

# z80-cpm: CP/M programs (console output through BDOS) on the Z80 core.
add_executable(z80-cpm tools/z80_cpm.cpp)
target_link_libraries(z80-cpm PRIVATE vel_z80core velmora_options)
