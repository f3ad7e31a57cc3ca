| Z80 bank window cartridge: the 68000 loads a Z80 program into Z80 RAM,
| releases bus and reset, and leaves the rest to the Z80, which writes its
| results into work RAM through the bank window and plays a tone on the FM
| chip (see driver.z80). The 68000 only waits.
        .include "common.inc"
        cart_vectors
        cart_header "VELMORA Z80 BANK TEST"

        .text
start:  move.w  #0x2700, sr
        z80_load z80_program, z80_program_end
        move.w  #0x8144, VDP_CTRL       | display on, no interrupts
loop:   addq.l  #1, d1
        bra.s   loop

default_handler:
        rte

        .balign 2
z80_program:
        .incbin "driver.bin"
z80_program_end:
        .balign 2
rom_end:
