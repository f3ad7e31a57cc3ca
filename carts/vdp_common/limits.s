| Shared by vdp_limits_h32 and vdp_limits_h40 (WIDE 0 or 1): the per-line
| sprite and pixel limits and the length of the sprite list.
| - lines 16-23: limit + 1 one-cell sprites (17 in 32 cells, 21 in 40): the
|   last is not drawn;
| - lines 48-55: 3-cell sprites: 9 (32 cells) or 12 (40 cells) off screen at
|   x -100 use 27 or 36 of the 32 or 40 cells of pixels; then one at x 40 is
|   whole, one at x 120 keeps 2 or 1 of its columns, one at x 200 is not
|   drawn;
| - lines 80-87: entries 64-69 of a list of 70, at x 40 to 240: drawn only
|   in 40 cells (a 32-cell list ends after 64 entries).
| The other entries lie above the screen.
        .text
start:  move.w  #0x2700, sr
        bsr     vdp_setup
        vdp_reg 7, 0x11                 | background: palette 1 colour 1
        vram_write SPRITES
        moveq   #0, d1                  | entry
1:      move.w  d1, d0
        add.w   d0, d0
        add.w   d0, d0
        add.w   d0, d0                  | 8 bytes a row of the table below
        lea     entries, a0
        adda.w  d0, a0
        move.w  (a0)+, VDP_DATA         | y
        move.w  d1, d2
        addq.w  #1, d2
        cmpi.w  #70, d2
        bne.s   2f
        moveq   #0, d2
2:      or.w    (a0)+, d2               | size << 8, link
        move.w  d2, VDP_DATA
        move.w  (a0)+, VDP_DATA         | name
        move.w  (a0)+, VDP_DATA         | x
        addq.w  #1, d1
        cmpi.w  #70, d1
        bne.s   1b
        .if WIDE
        vdp_reg 12, 0x81
        .else
        vdp_reg 12, 0x00
        .endif
        vdp_reg 1, 0x64
        move.w  #0x2000, sr
idle:   bra.s   idle

        .equ LIMIT, 16 + 4 * WIDE
        .equ HIDDEN, 9 + 3 * WIDE
| y + 128, size << 8, name, x + 128 for each of the 70 entries.
entries:
        .set k, 0
        .rept LIMIT + 1
        .word   128 + 16, 0x0000, 0x0000 + 1 + (k % 14), 128 + 12 * k
        .set k, k + 1
        .endr
        .rept HIDDEN
        .word   128 + 48, 0x0800, 0x0000 + 5, 128 - 100
        .endr
        .word   128 + 48, 0x0800, 0x0000 + 5, 128 + 40
        .word   128 + 48, 0x0800, 0x0000 + 6, 128 + 120
        .word   128 + 48, 0x0800, 0x0000 + 7, 128 + 200
        .rept 64 - (LIMIT + 1) - HIDDEN - 3
        .word   0, 0x0000, 0x0000 + 1, 128
        .endr
        .set k, 0
        .rept 6
        .word   128 + 80, 0x0000, 0x2000 + 8 + k, 128 + 40 + 40 * k
        .set k, k + 1
        .endr

default_handler:
        rte
rom_end:
