| VDP window: plane A (palette 0 stripes) scrolled per 8-line cell row; the
| window (palette 2 stripes, never scrolled) covers the top 3 cell rows
| whole and, below them, the columns from cell 28 on the right. Plane B
| (palette 1) lies behind and shows nowhere, since plane A is opaque.
        .include "common.inc"
        cart_vectors vint=vdp_vint
        cart_header "VELMORA VDP WINDOW"
        .include "../vdp_common/vdp.inc"

        .text
start:  move.w  #0x2700, sr
        bsr     vdp_setup
        move.w  #0x2000, d0
        move.l  #PLANE_B, d1
        bsr     fill_plane
        move.w  #0x0000, d0
        move.l  #PLANE_A, d1
        bsr     fill_plane
        move.w  #0x4000, d0
        move.l  #WINDOW, d1
        bsr     fill_plane
        vdp_reg 11, 0x02                | horizontal scroll per cell row
        vram_write HSCROLL
        moveq   #0, d0
1:      move.w  d0, d1
        add.w   d1, d1                  | plane A: 2 x line (steps of 16 per cell row)
        move.w  d1, VDP_DATA
        move.w  #0, VDP_DATA
        addq.w  #1, d0
        cmpi.w  #224, d0
        bne.s   1b
        vdp_reg 17, 0x8E                | window from 2-cell unit 14 (cell 28) on the right
        vdp_reg 18, 0x03                | and over cell rows 0-2
        vdp_reg 1, 0x64
        move.w  #0x2000, sr
idle:   bra.s   idle

default_handler:
        rte
rom_end:
