| VDP transfers. Plane B: palette 0 stripes. Plane A, over it:
| - cell row 2: tiles 100-137, copied from the ROM tile data by a
|   ROM-to-VRAM transfer, named by a row built in work RAM and moved into
|   the name table by a work-RAM-to-VRAM transfer (palette 1);
| - cell row 6: tile 60, made by a VRAM fill of length 32 with 0x99 and
|   increment 1, which writes the word and 32 bytes more: the whole tile
|   and two bytes of the next (palette 2);
| - cell row 10: tiles 70-73, a VRAM copy of tiles 1-4 (palette 3).
| Palette 3 is replaced by a grey ramp through a ROM-to-CRAM transfer, and
| the vertical scroll set by a ROM-to-VSRAM transfer of two words: plane A
| 0xFFFC (4 pixels down), plane B 0.
        .include "common.inc"
        cart_vectors vint=vdp_vint
        cart_header "VELMORA VDP DMA"
        .include "../vdp_common/vdp.inc"

        .macro dma_length words
        vdp_reg 19, (\words) & 0xFF
        vdp_reg 20, (\words) >> 8
        .endm
        .macro dma_wait               | fill and copy run beside the 68000
1:      btst    #1, VDP_CTRL+1
        bne.s   1b
        .endm
        .macro dma_source addr
        lea     \addr, a0
        bsr     set_dma_source
        .endm

        .text
start:  move.w  #0x2700, sr
        bsr     vdp_setup
        vdp_reg 1, 0x34                 | transfers need DMA enabled
        move.w  #0x0000, d0
        move.l  #PLANE_B, d1
        bsr     fill_plane
        | ROM to VRAM: the 38 tiles again, at tile 100.
        dma_length 38 * 16
        dma_source tiles
        move.l  #0x40000080 + ((100 * 32) << 16), VDP_CTRL
        | A name-table row in work RAM, then work RAM to VRAM.
        lea     row_buffer, a0
        moveq   #0, d0
1:      move.w  d0, d1
        addi.w  #0x2000 + 100, d1
        move.w  d1, (a0)+
        addq.w  #1, d0
        cmpi.w  #38, d0
        bne.s   1b
        dma_length 38
        dma_source row_buffer
        move.l  #0x40000080 + ((PLANE_A + 2 * 128 - 0xC000) << 16) + 3, VDP_CTRL
        | Fill: tile 60 with 0x99, increment 1, length 32.
        vdp_reg 15, 1
        dma_length 32
        vdp_reg 23, 0x80
        move.l  #0x40000080 + ((60 * 32) << 16), VDP_CTRL
        move.w  #0x9999, VDP_DATA
        dma_wait
        vdp_reg 15, 2
        | Name-table row 6: tile 60, palette 2.
        vram_write PLANE_A + 6 * 128
        moveq   #39, d0
1:      move.w  #0x4000 + 60, VDP_DATA
        dbra    d0, 1b
        | Copy: tiles 1-4 (0x20-0x9F) to tile 70, increment 1.
        vdp_reg 15, 1
        dma_length 128
        vdp_reg 21, 0x20
        vdp_reg 22, 0x00
        vdp_reg 23, 0xC0                | copy mode
        move.l  #0x000000C0 + ((70 * 32) << 16), VDP_CTRL
        dma_wait
        vdp_reg 15, 2
        vram_write PLANE_A + 10 * 128
        moveq   #0, d0
1:      move.w  d0, d1
        andi.w  #3, d1
        addi.w  #0x6000 + 70, d1
        move.w  d1, VDP_DATA
        addq.w  #1, d0
        cmpi.w  #40, d0
        bne.s   1b
        | ROM to CRAM: palette 3 becomes a grey ramp.
        dma_length 16
        dma_source grey_ramp
        move.l  #0xC0600080, VDP_CTRL
        | ROM to VSRAM: the two whole-screen scroll words.
        dma_length 2
        dma_source vscroll
        move.l  #0x40000090, VDP_CTRL
        vdp_reg 1, 0x74
        move.w  #0x2000, sr
idle:   bra.s   idle

| set_dma_source: registers 21-23 from the byte address in a0.
        vdp_dma_source_routine

grey_ramp:
        .irp c, 0,1,2,3,4,5,6,7,7,6,5,4,3,2,1,0
        .word   ((\c) << 9) + ((\c) << 5) + ((\c) << 1)
        .endr
vscroll:
        .word   0xFFFC, 0x0000

default_handler:
        rte

        .bss
row_buffer:     .space 80
        .text
rom_end:
