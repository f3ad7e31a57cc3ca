| VDP shadow/highlight: register 12 bit 3 on. Plane A (palette 2 squares)
| is high priority in cell rows 0-13, so everything there shows normal,
| plane B's stripes (palette 1, low) between the squares included; below,
| plane A is low and the picture is shadowed. Sprites of 2 x 2 cells in
| palette 3: solid colour 15 (the shadow operator, top) and solid colour 14
| (the highlight operator, bottom), low priority on the left and high on the
| right; a high-priority palette-0 sprite of solid tiles in the middle is
| drawn plainly. Low highlight over the shadowed area gives normal colours,
| high highlight gives highlighted ones.
        .include "common.inc"
        cart_vectors vint=vdp_vint
        cart_header "VELMORA VDP SHADOW"
        .include "../vdp_common/vdp.inc"

        .text
start:  move.w  #0x2700, sr
        bsr     vdp_setup
        move.w  #0x2000, d0
        move.l  #PLANE_B, d1
        bsr     fill_plane
        move.w  #0xC000 + 15, d0        | high priority, palette 2, squares
        move.l  #PLANE_A, d1
        moveq   #14, d7
        bsr     fill_rows
        move.w  #0x4000 + 15, d0        | low priority below
        move.l  #PLANE_A + 14 * 128, d1
        moveq   #18, d7
        bsr     fill_rows
        vram_write SPRITES
        lea     sprite_list, a0
        moveq   #(sprite_end - sprite_list) / 2 - 1, d0
1:      move.w  (a0)+, VDP_DATA
        dbra    d0, 1b
        vdp_reg 12, 0x89                | 40 cells, shadow/highlight
        vdp_reg 1, 0x64
        move.w  #0x2000, sr
idle:   bra.s   idle

| y + 128, size << 8 + link, name, x + 128: 2 x 2 cells.
sprite_list:
        .word   128 + 40,  0x0501, 0x6000 + 31, 128 + 24    | low, shadow operator
        .word   128 + 40,  0x0502, 0xE000 + 31, 128 + 200   | high, shadow operator
        .word   128 + 140, 0x0503, 0x6000 + 35, 128 + 24    | low, highlight operator
        .word   128 + 140, 0x0504, 0xE000 + 35, 128 + 200   | high, highlight operator
        .word   128 + 90,  0x0500, 0x8000 + 5,  128 + 144   | high, palette 0, plain
sprite_end:

default_handler:
        rte
rom_end:
