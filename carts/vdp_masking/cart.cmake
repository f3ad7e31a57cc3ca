velmora_cartridge(vdp_masking DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/vdp_common/vdp.inc)
