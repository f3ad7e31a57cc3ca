velmora_cartridge(cpu_memory DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cpu_common/text.inc
                  ${CMAKE_CURRENT_SOURCE_DIR}/cpu_common/font.inc)
