velmora_cartridge(vdp_interlace DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/vdp_common/vdp.inc)
