| Undocumented Z80 instructions cartridge: the 68000 loads a Z80 program
| (driver.z80) that uses IXH/IXL/IYH/IYL loads, SLL and the DD CB / FD CB
| forms that copy their result into a register, and leaves the results in Z80
| RAM at 0x1000-0x100F. Over and over, the 68000 takes the Z80's bus, copies
| the sixteen bytes and shows one per row from row 3: two hex digits at
| columns 2-3, then its bits, 7 first, as cells at columns 5-12 (green 1,
| dark red 0).
        .include "common.inc"
        cart_vectors
        cart_header "VELMORA Z80 UNDOCUMENTED"
        .include "../vdp_common/vdp.inc"

        .equ FONT_TILE, 64
        .equ ON_TILE, 2
        .equ OFF_TILE, 3

        .text
start:  move.w  #0x2700, sr
        bsr     vdp_setup
        cram_write 0
        lea     VDP_DATA, a1
        move.w  #0x0000, (a1)           | 0 backdrop: black
        move.w  #0x0EEE, (a1)           | 1 digits: white
        move.w  #0x00E0, (a1)           | 2 a set bit: green
        move.w  #0x0006, (a1)           | 3 a clear bit: dark red
        cram_write 30
        move.w  #0x0888, (a1)           | 15 cell outlines: grey
        vram_write (FONT_TILE * 32)
        lea     font, a0
        move.w  #(16 * 8) - 1, d0
1:      move.l  (a0)+, (a1)
        dbra    d0, 1b

        z80_load z80_program, z80_program_end, a2

loop:   move.w  #2000, d0
5:      dbra    d0, 5b
        move.w  #0x0100, Z80_BUSREQ
6:      btst    #0, Z80_BUSREQ
        bne.s   6b
        lea     Z80_RAM + 0x1000, a0
        lea     WORK_RAM, a2
        moveq   #15, d0
7:      move.b  (a0)+, (a2)+
        dbra    d0, 7b
        move.w  #0x0000, Z80_BUSREQ
        bsr.s   draw
        bra.s   loop

| Rows 3-18 of plane A from the sixteen bytes at WORK_RAM.
draw:   lea     WORK_RAM, a0
        lea     VDP_DATA, a1
        moveq   #0, d7
row:    move.b  (a0)+, d0
        move.w  d7, d1
        addq.w  #3, d1
        lsl.w   #7, d1                  | 64 cells of 2 bytes a row
        add.w   #(PLANE_A + 4), d1      | from column 2
        moveq   #0, d2
        move.w  d1, d2
        and.w   #0x3FFF, d2
        swap    d2
        rol.w   #2, d1
        and.w   #3, d1
        or.w    d1, d2
        or.l    #0x40000000, d2
        move.l  d2, VDP_CTRL
        moveq   #0, d3
        move.b  d0, d3
        lsr.b   #4, d3
        add.w   #FONT_TILE, d3
        move.w  d3, (a1)
        moveq   #0, d3
        move.b  d0, d3
        and.b   #0x0F, d3
        add.w   #FONT_TILE, d3
        move.w  d3, (a1)
        move.w  #0, (a1)
        moveq   #7, d4
8:      btst    d4, d0
        beq.s   9f
        move.w  #ON_TILE, (a1)
        bra.s   10f
9:      move.w  #OFF_TILE, (a1)
10:     dbra    d4, 8b
        addq.w  #1, d7
        cmp.w   #16, d7
        bne.s   row
        rts

default_handler:
        rte

        .include "font.inc"

        .balign 2
z80_program:
        .incbin "driver.bin"
z80_program_end:
        .balign 2
rom_end:
