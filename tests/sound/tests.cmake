# Measurements of our sound cartridges from velmora-run's WAV captures
# (wav_measure.py, with numpy): one ctest per group of measurements.
find_program(VELMORA_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT VELMORA_PYTHON3)
  find_program(VELMORA_PYTHON3 NAMES python3)
endif()
foreach(measure fm_pitch psg lfo dac sync timers)
  add_test(NAME sound.wav_${measure}
           COMMAND ${VELMORA_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/wav_measure.py ${CMAKE_BINARY_DIR} ${measure})
  set_tests_properties(sound.wav_${measure} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()
