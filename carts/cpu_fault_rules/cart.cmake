velmora_cartridge(cpu_fault_rules DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cpu_common/text.inc
                  ${CMAKE_CURRENT_SOURCE_DIR}/cpu_common/font.inc)
