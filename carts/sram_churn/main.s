| Battery RAM churn: an 8 KB RAM on the odd bytes from 0x200001 (header
| type 0xF8), rewritten at the start of every vertical blank: RAM byte i of
| the first 256 becomes (n + i) & 0xFF in frame n, so every frame leaves the
| RAM a complete, self-consistent version that a saved file can be checked
| against. The writes end within the blank, before the frame does.
| Start on pad 1 crashes the cartridge (an invalid instruction that is also
| its own exception handler, so the program stops with a box), for the tests
| of what the program keeps then.
        .include "common.inc"
        .equ SRAM,      0x200001
        .equ SRAM_CTRL, 0xA130F1

        cart_vectors other=crash
        cart_header "VELMORA SRAM CHURN", 0xF8, 0x200001, 0x203FFF

        .text
start:  move.w  #0x2700, sr
        move.b  #1, SRAM_CTRL           | RAM in (a cartridge of 2 MB or less ignores it)
        lea     VDP_CTRL, a2
        move.w  #0x8144, (a2)           | mode 5, display on (off, the blank flag stays set)
        move.b  #0x40, IO_CTRL1         | TH is an output
        moveq   #0, d0                  | n
frame:  move.w  (a2), d1                | wait for the blank to start
        btst    #3, d1
        beq.s   frame
        addq.b  #1, d0
        move.b  d0, d2
        lea     SRAM, a0
        move.w  #255, d1
1:      move.b  d2, (a0)
        addq.l  #2, a0
        addq.b  #1, d2
        dbra    d1, 1b
2:      move.w  (a2), d1                | and to end
        btst    #3, d1
        bne.s   2b
        move.b  #0x40, IO_DATA1
        move.b  #0x00, IO_DATA1         | TH low: Start and A
        nop
        nop
        btst    #5, IO_DATA1
        bne.s   frame
crash:  .word   0x4E7A                  | Start held: an instruction the 68000 does not
                                        | have, whose exception handler is the same

default_handler:
        rte
rom_end:
