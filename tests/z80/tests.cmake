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
  # The exerciser's groups come from the model, which writes them as assembly.
  find_program(PYTHON3 python3)
  if(PYTHON3)
    set(z80_model ${CMAKE_SOURCE_DIR}/tools/z80_model.py)
    add_custom_command(OUTPUT ${z80_program_dir}/exerciser_groups.inc ${z80_program_dir}/exerciser.bin
      COMMAND ${CMAKE_COMMAND} -E make_directory ${z80_program_dir}
      COMMAND ${PYTHON3} ${z80_model} groups ${z80_program_dir}/exerciser_groups.inc
      COMMAND ${Z80ASM} -I ${z80_program_dir} -o ${z80_program_dir}/exerciser.bin
              ${CMAKE_SOURCE_DIR}/tests/z80/programs/exerciser.z80
      DEPENDS ${z80_model} ${CMAKE_SOURCE_DIR}/tests/z80/programs/exerciser.z80 VERBATIM)
    list(APPEND z80_program_bins ${z80_program_dir}/exerciser.bin)
  endif()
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

# Our exerciser of the undocumented groups: its CRC per group must be what the
# model gives; the model itself must agree with the vectors.
if(Z80ASM AND TARGET z80-cpm AND PYTHON3)
  add_test(NAME z80_cpm_exerciser
    COMMAND sh -c "\"$0\" \"$1\" | tr -d '\\r' > \"$3\" && \"$2\" \"$4\" expect | diff - \"$3\""
            $<TARGET_FILE:z80-cpm> ${z80_program_dir}/exerciser.bin ${PYTHON3}
            ${CMAKE_CURRENT_BINARY_DIR}/z80_exerciser_output.txt ${z80_model})
  set_tests_properties(z80_cpm_exerciser PROPERTIES TIMEOUT 120)
  add_test(NAME z80_model_vectors
    COMMAND sh -c "if [ -d \"$2\" ]; then exec \"$0\" \"$1\" check \"$2\"; else echo \"no vectors at $2\"; exit 77; fi"
            ${PYTHON3} ${z80_model} ${VELMORA_SHARED_DIR}/z80-vectors)
  set_tests_properties(z80_model_vectors PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
