velmora_cartridge(vdp_limits_h32 DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/vdp_common/vdp.inc ${CMAKE_CURRENT_SOURCE_DIR}/vdp_common/limits.s)
