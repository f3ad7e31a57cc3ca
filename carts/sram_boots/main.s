| Battery RAM boot counter: an 8 KB RAM on the odd bytes from 0x200001
| (header type 0xF8). Each boot checks the RAM's signature "BOOT" (RAM bytes
| 0-3), starts the count at 0 when it is missing, adds one, writes it back
| (RAM bytes 4-5) and shows it in decimal in the middle of the screen.
|   0xFF0000: the count shown (word)
        .include "common.inc"
        .equ SRAM,      0x200001
        .equ SRAM_CTRL, 0xA130F1
        .equ SIGNATURE, 0x424F4F54      | "BOOT"
        .equ PLANE_A,   0xC000
        .equ TEXT_AT,   PLANE_A + (12 * 64 + 18) * 2

        .macro vram_write addr
        move.l  #(0x40000000 + (((\addr) & 0x3FFF) << 16) + ((\addr) >> 14)), VDP_CTRL
        .endm

        cart_vectors
        cart_header "VELMORA SRAM BOOTS", 0xF8, 0x200001, 0x203FFF

        .text
start:  move.w  #0x2700, sr
        move.b  #1, SRAM_CTRL           | RAM in (a cartridge of 2 MB or less ignores it)
        lea     SRAM, a0
        movep.l 0(a0), d0
        cmpi.l  #SIGNATURE, d0
        beq.s   1f
        move.l  #SIGNATURE, d0
        movep.l d0, 0(a0)
        moveq   #0, d0
        movep.w d0, 8(a0)
1:      movep.w 8(a0), d0
        addq.w  #1, d0
        movep.w d0, 8(a0)
        move.w  d0, WORK_RAM

        lea     VDP_CTRL, a2
        lea     VDP_DATA, a1
        lea     setup_regs, a3
        moveq   #8, d1
2:      move.w  (a3)+, (a2)
        dbra    d1, 2b
        move.l  #0xC0000000, (a2)       | colour 0 dark blue, colour 1 white
        move.w  #0x0400, (a1)
        move.w  #0x0EEE, (a1)
        vram_write 0                    | clear VRAM
        moveq   #0, d2
        move.w  #0x3FFF, d1
3:      move.l  d2, (a1)
        dbra    d1, 3b
        vram_write 0x20                 | digits as tiles 1-10
        lea     font, a3
        move.w  #10 * 8 - 1, d1
4:      move.l  (a3)+, (a1)
        dbra    d1, 4b

        | Decimal digits, most significant first, without leading zeros.
        lea     WORK_RAM + 16, a3       | up to five digits, stored backwards
        moveq   #0, d3                  | digits made
        andi.l  #0xFFFF, d0
5:      divu    #10, d0
        swap    d0
        move.b  d0, -(a3)
        clr.w   d0
        swap    d0
        addq.w  #1, d3
        tst.l   d0
        bne.s   5b
        vram_write TEXT_AT
        subq.w  #1, d3
6:      moveq   #0, d1
        move.b  (a3)+, d1
        addq.w  #1, d1                  | tile of the digit
        move.w  d1, (a1)
        dbra    d3, 6b
        move.w  #0x8144, (a2)           | display on
loop:   bra.s   loop

default_handler:
        rte

setup_regs:
        .word   0x8004, 0x8104, 0x8200 + (PLANE_A >> 10), 0x8400, 0x8700
        .word   0x8C81, 0x8F02, 0x9001, 0x8B00

        .include "font.inc"
rom_end:
