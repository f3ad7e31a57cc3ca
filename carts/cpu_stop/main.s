| STOP as the console runs it: the main loop stops with STOP #0x2300 and
| the vertical interrupt (level 6, above the mask) wakes it once a frame.
| Each pass moves a block one pixel to the right (plane B's horizontal
| scroll) and shows how many vertical interrupts and how many wake-ups
| there were (the same count) and the line the processor woke on (the
| vertical blank's, 0xE0). Counts are also kept at 0xFF0000.
        .include "common.inc"
        cart_vectors vint=vint
        cart_header "VELMORA CPU STOP"

        .equ BLOCK_TILE, 65             | the tile after the font: solid colour 1
        .equ BAR_ROW, 20

        .text
start:  move.w  #0x2700, sr
        bsr     text_setup
        move.l  #0x40000000 + ((BLOCK_TILE * 32) << 16), VDP_CTRL
        moveq   #-1, d1                 | eight rows of colour 1 in every pixel
        andi.l  #0x11111111, d1
        moveq   #7, d0
1:      move.l  d1, VDP_DATA
        dbra    d0, 1b
        move.l  #0x40000003 + (((0xE000 + BAR_ROW * 128) & 0x3FFF) << 16), VDP_CTRL
        moveq   #3, d0                  | four cells of the block on plane B, green
2:      move.w  #TEXT_GREEN + BLOCK_TILE, VDP_DATA
        dbra    d0, 2b

        moveq   #1, d0
        moveq   #1, d1
        bsr     locate
        move.w  #TEXT_YELLOW, d7
        lea     title(pc), a0
        bsr     put_str
        move.w  #0x8164, VDP_CTRL       | display on, vertical interrupt on
        move.w  #0x2300, sr

main:   stop    #0x2300
        move.w  VDP_HV, d2              | where the wake-up came
        lsr.w   #8, d2
        move.w  d2, woke_line
        addq.l  #1, wakes
        move.l  #0x7C020003, VDP_CTRL   | VRAM 0xFC02: plane B's horizontal scroll
        move.w  wakes + 2, VDP_DATA
        move.w  #TEXT_WHITE, d7
        moveq   #3, d0
        moveq   #1, d1
        bsr     locate
        lea     text_vints(pc), a0
        bsr     put_str
        move.l  vints, d2
        moveq   #8, d3
        bsr     put_hex
        moveq   #4, d0
        bsr     locate
        lea     text_wakes(pc), a0
        bsr     put_str
        move.w  #TEXT_GREEN, d7
        move.l  wakes, d2
        cmp.l   vints, d2
        beq.s   3f
        move.w  #TEXT_RED, d7
3:      bsr     put_hex
        move.w  #TEXT_WHITE, d7
        moveq   #5, d0
        bsr     locate
        lea     text_line(pc), a0
        bsr     put_str
        move.w  #TEXT_GREEN, d7
        move.w  woke_line, d2
        cmpi.w  #0xE0, d2
        beq.s   4f
        move.w  #TEXT_RED, d7
4:      moveq   #2, d3
        bsr     put_hex
        bra     main

vint:   addq.l  #1, vints
        rte

default_handler:
        rte

title:      .asciz "STOP #2300 WAITS FOR EACH VBLANK"
text_vints: .asciz "VERTICAL INTERRUPTS "
text_wakes: .asciz "WAKE-UPS FROM STOP  "
text_line:  .asciz "WOKE ON LINE "
        .even

        .include "../cpu_common/text.inc"

        .bss
vints:      .long 0                     | 0xFF0000
wakes:      .long 0                     | 0xFF0004
woke_line:  .word 0                     | 0xFF0008
        .text
rom_end:
