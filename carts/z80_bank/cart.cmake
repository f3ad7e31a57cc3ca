# The Z80 bank window cartridge: its Z80 program (driver.z80) is assembled
# with z80asm and included by main.s.
find_program(Z80ASM z80asm REQUIRED)
set(z80_bank_gen ${VELMORA_CART_DIR}/z80_bank.gen)
file(MAKE_DIRECTORY ${z80_bank_gen})
add_custom_command(
  OUTPUT ${z80_bank_gen}/driver.bin
  COMMAND ${Z80ASM} -o ${z80_bank_gen}/driver.bin ${CMAKE_CURRENT_SOURCE_DIR}/z80_bank/driver.z80
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/z80_bank/driver.z80
  COMMENT "Assembling the z80_bank cartridge's Z80 program")
velmora_cartridge(z80_bank DEPENDS ${z80_bank_gen}/driver.bin)
