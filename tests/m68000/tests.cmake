# The 68000 against the shared single-instruction vectors (skipped when the
# folder is absent).
if(TARGET m68k-vectors)
  add_test(NAME m68k_vectors
    COMMAND sh -c "if [ -d \"$1\" ]; then exec \"$0\" \"$1\"/*.json.gz; else echo \"no vectors at $1\"; exit 77; fi"
            $<TARGET_FILE:m68k-vectors> ${VELMORA_SHARED_DIR}/m68k-vectors)
  set_tests_properties(m68k_vectors PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
