| VDP planes and scroll modes: plane B (palette 1, stripes of solid tiles)
| scrolled per line into a gentle slant (line / 4 pixels); plane A (palette 2, see-through squares) scrolled
| vertically per 2-cell column in steps of 3 pixels and horizontally per line
| by a small zig-zag. Display on, 40 cells, vertical interrupt counting frames.
        .include "common.inc"
        cart_vectors vint=vdp_vint
        cart_header "VELMORA VDP PLANES"
        .include "../vdp_common/vdp.inc"

        .text
start:  move.w  #0x2700, sr
        bsr     vdp_setup
        move.w  #0x2000, d0             | palette 1
        move.l  #PLANE_B, d1
        bsr     fill_plane
        move.w  #0x4000 + 15, d0        | palette 2, tiles 16-30
        move.l  #PLANE_A, d1
        bsr     fill_plane
        vdp_reg 11, 0x07                | vertical per column pair, horizontal per line
        vram_write HSCROLL
        moveq   #0, d0                  | line
1:      move.w  d0, d1
        andi.w  #15, d1
        cmpi.w  #8, d1
        blt.s   2f
        neg.w   d1
        addi.w  #16, d1
2:      move.w  d1, VDP_DATA            | plane A: zig-zag of 0..8 pixels
        move.w  d0, d2
        lsr.w   #2, d2
        move.w  d2, VDP_DATA            | plane B: a quarter of the line number
        addq.w  #1, d0
        cmpi.w  #224, d0
        bne.s   1b
        vsram_write 0
        moveq   #0, d0                  | column pair
1:      move.w  d0, d1
        mulu    #3, d1
        move.w  d1, VDP_DATA            | plane A
        move.w  #0, VDP_DATA            | plane B
        addq.w  #1, d0
        cmpi.w  #20, d0
        bne.s   1b
        vdp_reg 1, 0x64                 | display and vertical interrupt on
        move.w  #0x2000, sr
idle:   bra.s   idle

default_handler:
        rte
rom_end:
