| Sprite masking by a sprite at x = 0 (screen x -128), 40 cells:
| - lines 16-31: the mask is the first sprite on its lines: the two sprites
|   after it (x 40 and 80) are drawn;
| - lines 48-63: a sprite at x 40, then the mask, then one at x 80: only the
|   first is drawn;
| - lines 80-87: eleven 4-cell sprites need 352 pixels of 320: the line runs
|   out (the eleventh is not drawn);
| - lines 88-103: the mask first, then a sprite at x 200: on line 88, after
|   a line out of pixels, the mask works and the sprite is missing; from
|   line 89 on it is drawn.
        .include "common.inc"
        cart_vectors vint=vdp_vint
        cart_header "VELMORA VDP MASKING"
        .include "../vdp_common/vdp.inc"

        .text
start:  move.w  #0x2700, sr
        bsr     vdp_setup
        vdp_reg 7, 0x11                 | background: palette 1 colour 1
        vram_write SPRITES
        lea     sprite_list, a0
        moveq   #0, d1                  | index of the entry
1:      move.w  (a0)+, VDP_DATA         | y
        addq.w  #1, d1
        move.w  (a0)+, d2               | size << 8
        cmpa.l  #sprite_end, a0
        beq.s   2f
        or.w    d1, d2                  | link to the next entry
2:      move.w  d2, VDP_DATA
        move.w  (a0)+, VDP_DATA         | name
        move.w  (a0)+, VDP_DATA         | x
        cmpa.l  #sprite_end, a0
        bne.s   1b
        vdp_reg 1, 0x64
        move.w  #0x2000, sr
idle:   bra.s   idle

| y + 128, size << 8 (the link is added), name, x + 128.
sprite_list:
        .word   128 + 16, 0x0500, 0x4000 + 5, 0         | mask, first on its lines
        .word   128 + 16, 0x0500, 0x0000 + 5, 128 + 40
        .word   128 + 16, 0x0500, 0x0000 + 6, 128 + 80
        .word   128 + 48, 0x0500, 0x0000 + 5, 128 + 40
        .word   128 + 48, 0x0500, 0x4000 + 5, 0         | mask after a sprite
        .word   128 + 48, 0x0500, 0x0000 + 6, 128 + 80
        .irp k, 0,1,2,3,4,5,6,7,8,9,10
        .word   128 + 80, 0x0C00, 0x2000 + 7, 128 + 32 * (\k) - 24
        .endr
        .word   128 + 88, 0x0500, 0x4000 + 5, 0         | mask after a line out of pixels
        .word   128 + 88, 0x0500, 0x0000 + 6, 128 + 200
sprite_end:

default_handler:
        rte
rom_end:
