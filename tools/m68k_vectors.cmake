# m68k-vectors: runs the 68000 decoder and routines against single-instruction
# test vectors on a flat test memory. A tool of the build host's tests.
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(m68k-vectors tools/m68k_vectors.cpp tools/vector_files.cpp)
  velmora_link_machine(m68k-vectors vel_platform_headless)
  target_link_libraries(m68k-vectors PRIVATE ZLIB::ZLIB)
endif()
