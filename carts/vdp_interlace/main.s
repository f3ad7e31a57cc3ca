| Interlace mode 2 (register 12 bits 1-2 set): 448 lines, cells 16 rows
| high (pattern index x 64: cell k is the shared tiles 2k and 2k + 1
| stacked, each with its top row outlined). Plane A holds the stripes of
| fill_plane; a 2 x 2-cell sprite sits at field line 100 (y word 256 + 100),
| column 150. Even field lines carry the outline rows: with one field only,
| the outlines would be lost or doubled.
        .include "common.inc"
        cart_vectors vint=vdp_vint
        cart_header "VELMORA VDP INTERLACE"
        .include "../vdp_common/vdp.inc"

        .text
start:  move.w  #0x2700, sr
        bsr     vdp_setup
        moveq   #0, d0
        move.l  #PLANE_A, d1
        bsr     fill_plane
        vram_write SPRITES
        move.w  #256 + 100, VDP_DATA
        move.w  #0x0500, VDP_DATA
        move.w  #0x2000 + 3, VDP_DATA
        move.w  #128 + 150, VDP_DATA
        vdp_reg 12, 0x87
        vdp_reg 1, 0x64
        move.w  #0x2000, sr
idle:   bra.s   idle

default_handler:
        rte
rom_end:
