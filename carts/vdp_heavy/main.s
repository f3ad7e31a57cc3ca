| A rendering-heavy scene for the benchmarks: both planes full (plane B
| palette 1 stripes; plane A palette 2 squares, high priority on the even
| cell rows), horizontal scroll per line on both planes, a 64-pixel window
| on the left, and 80 linked sprites of 4 x 4 cells (up to 20 per line,
| reaching the 40-cell budget). The vertical interrupt scrolls plane A
| vertically by the frame count.
        .include "common.inc"
        cart_vectors vint=vint
        cart_header "VELMORA VDP HEAVY"
        .include "../vdp_common/vdp.inc"

        .text
start:  move.w  #0x2700, sr
        bsr     vdp_setup
        move.w  #0x2000, d0
        move.l  #PLANE_B, d1
        bsr     fill_plane
        move.w  #0x4000 + 15, d0
        move.l  #PLANE_A, d1
        bsr     fill_plane
        move.w  #0x6000, d0
        move.l  #WINDOW, d1
        bsr     fill_plane
        | High priority on plane A's even cell rows.
        moveq   #0, d4
1:      move.w  d4, d1
        mulu    #128, d1
        addi.l  #PLANE_A, d1
        move.w  #0xC000 + 15, d0
        moveq   #1, d7
        move.w  d4, -(sp)
        bsr     fill_rows
        move.w  (sp)+, d4
        addq.w  #2, d4
        cmpi.w  #32, d4
        bne.s   1b
        vdp_reg 11, 0x03                | horizontal scroll per line
        vram_write HSCROLL
        moveq   #0, d0
1:      move.w  d0, VDP_DATA
        move.w  d0, d1
        neg.w   d1
        asr.w   #1, d1
        move.w  d1, VDP_DATA
        addq.w  #1, d0
        cmpi.w  #224, d0
        bne.s   1b
        vdp_reg 17, 0x04                | window: the left 8 cells
        | 80 sprites of 4 x 4 cells: eight rows of ten, 32 pixels apart across
        | and 26 down, so rows overlap and lines carry up to 20 sprites.
        vram_write SPRITES
        moveq   #0, d0
1:      move.w  d0, d1
        ext.l   d1
        divu    #10, d1
        move.w  d1, d3
        mulu    #26, d3
        addi.w  #128, d3
        move.w  d3, VDP_DATA
        move.w  d0, d4
        addq.w  #1, d4
        cmpi.w  #80, d4
        bne.s   2f
        moveq   #0, d4
2:      ori.w   #0x0F00, d4
        move.w  d4, VDP_DATA
        move.w  d0, d4
        andi.w  #0x8000 + 0x7FF, d4
        lsl.w   #8, d4
        andi.w  #0xE800, d4             | priority, palette and a flip from the index
        addq.w  #1, d4
        move.w  d4, VDP_DATA
        swap    d1
        mulu    #32, d1
        addi.w  #128 + 4, d1
        move.w  d1, VDP_DATA
        addq.w  #1, d0
        cmpi.w  #80, d0
        bne.s   1b
        vdp_reg 1, 0x64
        move.w  #0x2000, sr
idle:   bra.s   idle

vint:   addq.l  #1, vblank_count
        move.l  #0x40000010, VDP_CTRL
        move.w  vblank_count + 2, VDP_DATA
        rte

default_handler:
        rte
rom_end:
