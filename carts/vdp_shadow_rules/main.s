| Shadow/highlight by the console's rules (register 12 bit 3 on), over
| plane B's low-priority palette 1 stripes:
| - cell columns 0-19 of plane A hold high-priority transparent tiles: plane
|   B shows normal there, shadowed in columns 20-39 (plane A low, empty);
| - cell rows 2-3: highlight operators (palette 3 colour 14), low priority,
|   at x 16 (normal area: highlighted) and x 176 (shadowed area: normal);
| - cell rows 6-7: shadow operators, low, at x 16 and x 176 (both shadowed);
| - cell rows 10-11: solid colour 14 sprites of palettes 0, 1 and 2, low
|   priority, in the shadowed area: never shadowed;
| - cell rows 14-15: a low palette 1 sprite in the shadowed area (shadowed)
|   and a high one beside it (normal);
| - cell rows 18-19: an ordinary sprite over a later shadow operator that
|   it half covers: the sprite shows, the operator only where uncovered;
| - cell rows 22-23: a high shadow operator over the normal area at x 16,
|   a high highlight operator in the shadowed area at x 176 (highlighted).
        .include "common.inc"
        cart_vectors vint=vdp_vint
        cart_header "VELMORA VDP SHADOW RULES"
        .include "../vdp_common/vdp.inc"

        .text
start:  move.w  #0x2700, sr
        bsr     vdp_setup
        move.w  #0x2000, d0             | plane B: low, palette 1 stripes
        move.l  #PLANE_B, d1
        bsr     fill_plane
        | Plane A: entry 0x8000 (high priority, tile 0: transparent) in
        | cell columns 0-19 of every row; the rest stays 0.
        moveq   #0, d4                  | row
1:      move.l  d4, d1
        mulu    #128, d1
        addi.l  #PLANE_A, d1
        move.l  d1, d2
        andi.l  #0x3FFF, d2
        swap    d2
        ori.l   #0x40000000, d2
        rol.w   #2, d1
        andi.w  #3, d1
        or.w    d1, d2
        move.l  d2, VDP_CTRL
        moveq   #19, d0
2:      move.w  #0x8000, VDP_DATA
        dbra    d0, 2b
        addq.w  #1, d4
        cmpi.w  #32, d4
        bne.s   1b
        vram_write SPRITES
        lea     sprite_list, a0
        moveq   #(sprite_end - sprite_list) / 2 - 1, d0
1:      move.w  (a0)+, VDP_DATA
        dbra    d0, 1b
        vdp_reg 12, 0x89                | 40 cells, shadow/highlight
        vdp_reg 1, 0x64
        move.w  #0x2000, sr
idle:   bra.s   idle

| y + 128, size << 8 + link, name, x + 128: 2 x 2 cells (tiles 31-34 solid
| colour 15, 35-38 solid colour 14, 5 a solid tile).
sprite_list:
        .word   128 + 16,  0x0501, 0x6000 + 35, 128 + 16    | 0 low highlight, normal area
        .word   128 + 16,  0x0502, 0x6000 + 35, 128 + 176   | 1 low highlight, shadowed area
        .word   128 + 48,  0x0503, 0x6000 + 31, 128 + 16    | 2 low shadow, normal area
        .word   128 + 48,  0x0504, 0x6000 + 31, 128 + 176   | 3 low shadow, shadowed area
        .word   128 + 80,  0x0505, 0x0000 + 35, 128 + 176   | 4 palette 0 colour 14, low
        .word   128 + 80,  0x0506, 0x2000 + 35, 128 + 200   | 5 palette 1 colour 14, low
        .word   128 + 80,  0x0507, 0x4000 + 35, 128 + 224   | 6 palette 2 colour 14, low
        .word   128 + 112, 0x0508, 0x2000 + 5,  128 + 176   | 7 palette 1, low: shadowed
        .word   128 + 112, 0x0509, 0xA000 + 5,  128 + 208   | 8 palette 1, high: normal
        .word   128 + 144, 0x050A, 0x2000 + 5,  128 + 176   | 9 palette 1, low, first ...
        .word   128 + 144, 0x050B, 0x6000 + 31, 128 + 184   | 10 ... over a shadow operator
        .word   128 + 176, 0x050C, 0xE000 + 31, 128 + 16    | 11 high shadow, normal area
        .word   128 + 176, 0x0500, 0xE000 + 35, 128 + 176   | 12 high highlight, shadowed area
sprite_end:

default_handler:
        rte
rom_end:
