| V30 (register 1 bit 3): 240 lines on a 50 Hz console, 224 at 60 Hz.
| Plane B's stripes fill the screen; plane A's bottom cell rows 28 and 29
| (lines 224-239, seen only in V30) hold a row of palette 2 squares, and a
| sprite sits across line 232.
        .include "common.inc"
        cart_vectors vint=vdp_vint
        cart_header "VELMORA VDP V30"
        .include "../vdp_common/vdp.inc"

        .text
start:  move.w  #0x2700, sr
        bsr     vdp_setup
        move.w  #0x2000, d0
        move.l  #PLANE_B, d1
        bsr     fill_plane
        move.w  #0x4000 + 15, d0        | squares
        move.l  #PLANE_A + 28 * 128, d1
        moveq   #2, d7
        bsr     fill_rows
        vram_write SPRITES
        move.w  #128 + 224, VDP_DATA
        move.w  #0x0500, VDP_DATA
        move.w  #0x0000 + 5, VDP_DATA
        move.w  #128 + 150, VDP_DATA
        vdp_reg 1, 0x6C                 | display on, V30
        move.w  #0x2000, sr
idle:   bra.s   idle

default_handler:
        rte
rom_end:
