| Z80 bank window cartridge: the 68000 loads a Z80 program into Z80 RAM,
| releases bus and reset, and leaves the rest to the Z80, which writes its
| results into work RAM through the bank window and plays a tone on the FM
| chip (see driver.z80). The 68000 only waits.
        .include "common.inc"
        cart_vectors
        cart_header "VELMORA Z80 BANK TEST"

        .text
start:  move.w  #0x2700, sr
        move.w  #0x0100, Z80_BUSREQ
        move.w  #0x0100, Z80_RESET
1:      btst    #0, Z80_BUSREQ
        bne.s   1b
        lea     z80_program, a0
        lea     Z80_RAM, a1
        move.w  #(z80_program_end - z80_program) - 1, d0
2:      move.b  (a0)+, (a1)+
        dbra    d0, 2b
        move.w  #0x0000, Z80_RESET
        moveq   #31, d0
3:      dbra    d0, 3b
        move.w  #0x0000, Z80_BUSREQ
        move.w  #0x0100, Z80_RESET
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
