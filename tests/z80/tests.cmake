# The Z80 core against the shared single-instruction vectors (skipped when
# the folder is absent).
if(TARGET z80-vectors)
  add_test(NAME z80_vectors
    COMMAND sh -c "if [ -d \"$1\" ]; then exec \"$0\" \"$1\"/*.json.gz; else echo \"no vectors at $1\"; exit 77; fi"
            $<TARGET_FILE:z80-vectors> ${VELMORA_SHARED_DIR}/z80-vectors)
  set_tests_properties(z80_vectors PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()

# Z80 programs assembled at build time for the end-to-end tests.
find_program(Z80ASM z80asm)
if(Z80ASM)
  set(z80_program_dir ${CMAKE_BINARY_DIR}/z80)
  file(GLOB z80_program_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/z80/programs/*.asm)
  set(z80_program_bins "")
  foreach(src ${z80_program_srcs})
    get_filename_component(name ${src} NAME_WE)
    add_custom_command(OUTPUT ${z80_program_dir}/${name}.bin
      COMMAND ${CMAKE_COMMAND} -E make_directory ${z80_program_dir}
      COMMAND ${Z80ASM} -o ${z80_program_dir}/${name}.bin ${src}
      DEPENDS ${src} VERBATIM)
    list(APPEND z80_program_bins ${z80_program_dir}/${name}.bin)
  endforeach()
  add_custom_target(z80_programs DEPENDS ${z80_program_bins})
  if(TARGET test_z80)
    add_dependencies(test_z80 z80_programs)
  endif()
endif()

# Our own CP/M program through the CP/M harness.
if(Z80ASM AND TARGET z80-cpm)
  add_test(NAME z80_cpm_selftest COMMAND z80-cpm ${z80_program_dir}/cpm_selftest.bin)
  set_tests_properties(z80_cpm_selftest PROPERTIES
    PASS_REGULAR_EXPRESSION "Z80 self-test \\.\\.\\.\\.\\.\\.\\.\\.\\. ALL PASSED" TIMEOUT 60)
  add_dependencies(z80-cpm z80_programs)
endif()
