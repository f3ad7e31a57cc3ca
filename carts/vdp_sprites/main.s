| VDP sprites: a list of 76 linked sprites. Rows 0-4: ten sprites each of
| every size (width 1-4 cells across, height 1-4 by row), palette by row,
| flipped in turn. Line band at y 176: 22 one-cell sprites on the same
| lines, of which the 20-per-line limit keeps the first 20. At y 200: two
| sprites, then a masking sprite at x = -128, then more that stay hidden.
| Plane B (palette 0, small squares in stripes) behind; the background colour is palette 0
| colour 0. The collision flag read at every vertical interrupt is kept
| at 0xFF0004.
        .include "common.inc"
        cart_vectors vint=vint
        cart_header "VELMORA VDP SPRITES"
        .include "../vdp_common/vdp.inc"

        .text
start:  move.w  #0x2700, sr
        bsr     vdp_setup
        move.w  #0x0000 + 15, d0        | palette 0, small squares
        move.l  #PLANE_B, d1
        bsr     fill_plane
        vram_write SPRITES
        lea     VDP_DATA, a1
        moveq   #0, d0                  | sprite index
        | 50 sprites in five rows of ten.
1:      move.w  d0, d1
        ext.l   d1
        divu    #10, d1                 | d1 = row (low), column (high)
        move.l  d1, d2
        swap    d2                      | column
        move.w  d1, d3
        mulu    #28, d3
        addi.w  #128 + 4, d3
        move.w  d3, (a1)                | y
        move.w  d2, d4
        andi.w  #3, d4
        lsl.w   #2, d4                  | width - 1 from the column
        move.w  d1, d5
        andi.w  #3, d5                  | height - 1 from the row
        or.w    d5, d4
        lsl.w   #8, d4
        move.w  d0, d5
        addq.w  #1, d5                  | link to the next
        or.w    d5, d4
        move.w  d4, (a1)
        move.w  d1, d4
        andi.w  #3, d4
        ror.w   #3, d4                  | palette = row & 3
        move.w  d0, d5
        andi.w  #3, d5
        lsl.w   #8, d5
        lsl.w   #3, d5                  | flips from the index
        or.w    d5, d4
        move.w  d2, d5
        ext.l   d5
        divu    #15, d5
        swap    d5
        addq.w  #1, d5                  | tile 1-15
        or.w    d5, d4
        move.w  d4, (a1)
        move.w  d2, d3
        mulu    #32, d3
        addi.w  #128 + 4, d3
        move.w  d3, (a1)                | x
        addq.w  #1, d0
        cmpi.w  #50, d0
        bne     1b
        | 22 one-cell sprites on the lines from 176, 12 pixels apart.
1:      move.w  #128 + 176, (a1)
        move.w  d0, d5
        addq.w  #1, d5
        move.w  d5, (a1)                | size 1 x 1, link
        move.w  #0x6000 + 14, (a1)      | palette 3, tile 14
        move.w  d0, d3
        subi.w  #50, d3
        mulu    #12, d3
        addi.w  #128 + 8, d3
        move.w  d3, (a1)
        addq.w  #1, d0
        cmpi.w  #72, d0
        bne.s   1b
        | Entries 72-75 at y 200; the list ends at entry 75.
        move.w  #128 + 200, (a1)        | entry 72: drawn
        move.w  #0x0C49, (a1)           | 4 x 1, link 73
        move.w  #0x6005, (a1)
        move.w  #128 + 40, (a1)
        move.w  #128 + 200, (a1)        | entry 73: drawn
        move.w  #0x0C4A, (a1)
        move.w  #0x6006, (a1)
        move.w  #128 + 120, (a1)
        move.w  #128 + 200, (a1)        | entry 74: x = -128 masks the rest of its lines
        move.w  #0x004B, (a1)
        move.w  #0x6007, (a1)
        move.w  #0, (a1)
        move.w  #128 + 200, (a1)        | entry 75: hidden by the mask
        move.w  #0x0C00, (a1)
        move.w  #0x6008, (a1)
        move.w  #128 + 200, (a1)
        vdp_reg 1, 0x64
        move.w  #0x2000, sr
idle:   bra.s   idle

vint:   move.w  VDP_CTRL, d7
        andi.w  #0x20, d7
        move.w  d7, collision_seen
        addq.l  #1, vblank_count
        rte

default_handler:
        rte

        .bss
collision_seen: .word 0
        .text
rom_end:
