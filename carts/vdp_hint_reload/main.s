| The H-int counter's reload at the frame's end: register 10 is 17 through
| the vertical blank and 255 from the moment the blank ends (on the frame's
| last line, V 0xFF). The next frame's first interrupt still comes on line
| 17, and no other follows before line 228: the last line keeps the counter
| the line before loaded. Each frame pair repeats the measurement; the
| latest is at 0xFF0000 (interrupts counted) and 0xFF0003 (the V counter
| the first handler read), and the backdrop shows it: green when both are
| as the console gives them (1 and 17), red otherwise.
        .include "common.inc"
        cart_vectors hint=hint
        cart_header "VELMORA HINT RELOAD"
        .include "../vdp_common/vdp.inc"

        .equ RES, WORK_RAM

        .text
start:  move.w  #0x2700, sr
        bsr     vdp_setup
        vdp_reg 1, 0x44                 | display on, no vertical interrupt
        vdp_reg 0, 0x14                 | horizontal interrupt on
again:  vdp_reg 10, 17
        clr.l   count
1:      btst    #3, VDP_CTRL + 1        | into the vertical blank
        beq.s   1b
2:      btst    #3, VDP_CTRL + 1        | and out of it: the last line
        bne.s   2b
        vdp_reg 10, 255
        move.w  #0x2000, sr
3:      cmpi.b  #228, VDP_HV
        bne.s   3b
        move.w  #0x2700, sr
        move.l  count, RES
        move.w  #0x00E, d0              | red
        cmpi.l  #0x00010011, count
        bne.s   4f
        move.w  #0x0E0, d0              | green
4:      cram_write 0
        move.w  d0, VDP_DATA
        vdp_reg 7, 0
        bra.s   again

hint:   move.w  d0, -(sp)
        move.b  VDP_HV, d0              | first: the line that raised it
        addq.w  #1, count
        cmpi.w  #1, count
        bne.s   1f
        move.b  d0, count + 3
1:      move.w  (sp)+, d0
        rte

default_handler:
        rte

        .bss
        .space  16
count:  .word   0                       | interrupts taken
        .word   0                       | low byte: V counter in the first
        .text
rom_end:
