# The Z80 core against the shared single-instruction vectors (skipped when
# the folder is absent).
if(TARGET z80-vectors)
  add_test(NAME z80_vectors
    COMMAND sh -c "if [ -d \"$1\" ]; then exec \"$0\" \"$1\"/*.json.gz; else echo \"no vectors at $1\"; exit 77; fi"
            $<TARGET_FILE:z80-vectors> ${VELMORA_SHARED_DIR}/z80-vectors)
  set_tests_properties(z80_vectors PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
