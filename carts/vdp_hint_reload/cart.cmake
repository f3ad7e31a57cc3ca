# Depends on the shared VDP test include as well as its own source.
velmora_cartridge(vdp_hint_reload DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/vdp_common/vdp.inc)
