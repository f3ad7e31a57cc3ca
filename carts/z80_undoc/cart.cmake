# The undocumented Z80 instructions cartridge: its Z80 program (driver.z80) is assembled
# with z80asm and included by main.s.
find_program(Z80ASM z80asm REQUIRED)
set(z80_undoc_gen ${VELMORA_CART_DIR}/z80_undoc.gen)
file(MAKE_DIRECTORY ${z80_undoc_gen})
add_custom_command(
  OUTPUT ${z80_undoc_gen}/driver.bin
  COMMAND ${Z80ASM} -o ${z80_undoc_gen}/driver.bin ${CMAKE_CURRENT_SOURCE_DIR}/z80_undoc/driver.z80
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/z80_undoc/driver.z80
  COMMENT "Assembling the z80_undoc cartridge's Z80 program")
velmora_cartridge(z80_undoc DEPENDS ${z80_undoc_gen}/driver.bin)
