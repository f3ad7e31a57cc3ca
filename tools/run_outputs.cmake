# velmora-run's screenshot and dump writers.
target_sources(velmora-run PRIVATE ${CMAKE_SOURCE_DIR}/tools/run_outputs.cpp)
