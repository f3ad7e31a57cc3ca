| Cheat target cartridge: the backdrop shows the colour word at 0x000300 in
| ROM, ORed with the word at 0xFF0002 in work RAM (which the program clears
| and never writes again), rewritten over and over. Red unless a ROM patch
| replaces the word or a RAM write sets bits in RAM.
        .include "common.inc"
        cart_vectors
        cart_header "VELMORA CHEAT TARGET"

        .text
start:  move.w  #0x2700, sr
        move.w  #0x8144, VDP_CTRL       | display on, no interrupts
        move.w  #0x8700, VDP_CTRL       | backdrop: palette 0, colour 0
        clr.w   WORK_RAM+2
loop:   move.w  colour, d0
        or.w    WORK_RAM+2, d0
        move.l  #0xC0000000, VDP_CTRL   | CRAM write at 0
        move.w  d0, VDP_DATA
        bra.s   loop

default_handler:
        rte

        .org    0x100                   | 0x000300 (the text starts at 0x200)
colour: .word   0x000E                  | red
rom_end:
