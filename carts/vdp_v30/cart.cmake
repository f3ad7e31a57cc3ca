velmora_cartridge(vdp_v30 DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/vdp_common/vdp.inc)
