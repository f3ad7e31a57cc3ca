| VDP timing as a program measures it, with interrupts off unless a case
| needs them. Results are words from WORK_RAM + 0x100 (RES), "TIMG" at
| RES when all cases have run; the picture is the backdrop only.
|   RES+0x04  V counter steps from one vertical blank's start to the next
|   RES+0x06  jumps seen in that sequence, RES+0x08.. each as (from << 8 | to)
|   RES+0x10  H counter reads inside its jump (0xB7-0xE3 in 40 cells)
|   RES+0x12  highest H read, RES+0x14 lowest
|   RES+0x16  of 512 pairs of back-to-back H reads, how many differ
|   RES+0x20  status just after a VRAM fill starts (DMA busy)
|   RES+0x22  status once DMA busy cleared, RES+0x24 polls until then
|   RES+0x26  status after eight quick VRAM writes on an active line (FIFO full)
|   RES+0x28  status a while later (FIFO empty)
|   RES+0x2A  status on an active line, display off (vertical blank set)
|   RES+0x2C  status on an active line, display on
|   RES+0x30.. horizontal interrupts in a frame for register 10 =
|             0, 1, 15, 223, 224, 255
|   RES+0x40  vertical interrupts taken while masked (0), RES+0x42 taken
|             by the instruction after the mask drops (1)
|   RES+0x50  loop passes in a frame (long), RES+0x54 the same with a
|             4 KB 68000-to-VRAM DMA at the frame's vertical blank
        .include "common.inc"
        cart_vectors hint=hint, vint=vint
        cart_header "VELMORA VDP TIMING"
        .include "../vdp_common/vdp.inc"

        .equ RES, WORK_RAM + 0x100
        .equ HV_H, VDP_HV + 1

| Waits for the start of the vertical blank (status bit 3 rising).
        .macro wait_vb
99:     btst    #3, VDP_CTRL + 1
        bne.s   99b
98:     btst    #3, VDP_CTRL + 1
        beq.s   98b
        .endm
| Waits for V counter value v.
        .macro wait_line v
97:     cmpi.b  #(\v), VDP_HV
        bne.s   97b
        .endm

        .text
start:  move.w  #0x2700, sr
        vdp_reg 0, 0x04
        vdp_reg 1, 0x44                 | display on, no interrupts, no DMA
        vdp_reg 12, 0x81                | 40 cells
        vdp_reg 15, 2
        lea     RES, a6

| ---- lines a frame and the V counter's jumps: from the start of one
| vertical blank to the next, the line 0xE0 that follows an active line
        wait_vb
        moveq   #0, d3                  | steps
        moveq   #0, d4                  | jumps
        lea     0x08(a6), a2
        move.b  VDP_HV, d1              | previous value
        moveq   #8, d6                  | status of the previous line: blanking
1:      move.b  VDP_HV, d0
        cmp.b   d0, d1
        beq.s   1b
        addq.w  #1, d3
        move.b  d1, d2
        addq.b  #1, d2
        cmp.b   d2, d0
        beq.s   2f
        cmpi.w  #4, d4
        bhs.s   2f
        move.b  d1, (a2)+
        move.b  d0, (a2)+
        addq.w  #1, d4
2:      cmpi.b  #0xE0, d0
        bne.s   3f
        btst    #3, d6
        beq.s   4f
3:      move.b  d0, d1
        move.w  VDP_CTRL, d6
        bra.s   1b
4:      move.w  d3, 0x04(a6)
        move.w  d4, 0x06(a6)

| ---- the H counter
        lea     HV_H, a3
        moveq   #0, d3                  | reads in the jump
        moveq   #0, d4                  | highest
        move.w  #0xFF, d5               | lowest
        moveq   #0, d6                  | pairs that differ
        move.w  #511, d7
3:      move.b  (a3), d0
        move.b  (a3), d1
        cmp.b   d0, d1
        beq.s   4f
        addq.w  #1, d6
4:      andi.w  #0xFF, d0
        cmp.w   d4, d0
        bls.s   5f
        move.w  d0, d4
5:      cmp.w   d5, d0
        bhs.s   6f
        move.w  d0, d5
6:      cmpi.w  #0xB7, d0
        blo.s   7f
        cmpi.w  #0xE4, d0
        bhs.s   7f
        addq.w  #1, d3
7:      move.w  #20, d2                 | spread the reads over the line
8:      dbra    d2, 8b
        dbra    d7, 3b
        move.w  d3, 0x10(a6)
        move.w  d4, 0x12(a6)
        move.w  d5, 0x14(a6)
        move.w  d6, 0x16(a6)

| ---- DMA busy through a 1 KB fill on active lines
        vdp_reg 1, 0x54                 | DMA allowed
        vdp_reg 15, 1
        vdp_reg 19, 0x00                | 0x400 bytes
        vdp_reg 20, 0x04
        vdp_reg 23, 0x80                | fill
        wait_line 0x20
        move.l  #0x40000082, VDP_CTRL   | VRAM 0x8000, DMA
        move.w  #0x5555, VDP_DATA
        move.w  VDP_CTRL, 0x20(a6)
        moveq   #0, d3
9:      addq.w  #1, d3
        move.w  VDP_CTRL, d0
        btst    #1, d0
        bne.s   9b
        move.w  d0, 0x22(a6)
        move.w  d3, 0x24(a6)
        vdp_reg 1, 0x44
        vdp_reg 15, 2

| ---- the write FIFO on an active line
        wait_line 0x60
        vram_write 0x9000
        lea     VDP_DATA, a0
        moveq   #0, d0
        .rept 8
        move.w  d0, (a0)
        .endr
        move.w  VDP_CTRL, 0x26(a6)
        move.w  #100, d2
10:     dbra    d2, 10b
        move.w  VDP_CTRL, 0x28(a6)

| ---- vertical blank while the display is off
        vdp_reg 1, 0x04
        wait_line 0x70                  | the V counter runs on
        move.w  VDP_CTRL, 0x2A(a6)
        vdp_reg 1, 0x44
        wait_line 0x71
        move.w  VDP_CTRL, 0x2C(a6)

| ---- horizontal interrupts a frame for a table of counter values
        vdp_reg 0, 0x14                 | horizontal interrupts on (masked by SR)
        lea     counters, a2
        lea     0x30(a6), a1
        moveq   #5, d7
11:     move.w  (a2)+, VDP_CTRL         | register 10: taken at the next reload
        wait_vb                         | reloaded through this blank: the next
        wait_vb                         | frame counts with it from line 0
        move.w  #0x2300, sr             | a request latched before is taken here
        clr.w   d5                      | the handler counts in d5
        wait_vb
        move.w  #0x2700, sr
        move.w  d5, (a1)+
        dbra    d7, 11b
        vdp_reg 0, 0x04

| ---- a vertical interrupt held by the mask is taken when it drops
        move.w  #0x2700, sr
        vdp_reg 1, 0x64                 | vertical interrupt on
        wait_vb
        move.w  #0x2500, sr             | a request from before the enable goes now
        clr.w   d6                      | the handler counts in d6
        move.w  #0x2700, sr
        wait_vb                         | this one is held by the mask
        wait_line 0xF0
        move.w  d6, 0x40(a6)
        move.w  #0x2500, sr
        move.w  d6, 0x42(a6)
        move.w  #0x2700, sr
        vdp_reg 1, 0x44

| ---- loop passes in a frame, then with a DMA holding the 68000
        bsr.s   count_frame
        move.l  d3, 0x50(a6)
        vdp_reg 1, 0x54
        vdp_reg 15, 2
        vdp_reg 19, 0x00                | 0x800 words from dma_source
        vdp_reg 20, 0x08
        lea     dma_source, a0
        bsr.s   set_dma_source
        wait_vb
        move.l  #0x40000081, VDP_CTRL   | VRAM 0x4000, DMA from the 68000
        bsr.s   count_rest
        move.l  d3, 0x54(a6)
        vdp_reg 1, 0x44

        move.l  #0x54494D47, (a6)       | "TIMG"
idle:   bra.s   idle

| Loop passes from one vertical blank's start to the next (d3);
| count_rest counts from now.
count_frame:
        wait_vb
count_rest:
        moveq   #0, d3
        lea     VDP_CTRL + 1, a0
12:     addq.l  #1, d3                  | while in this blank
        btst    #3, (a0)
        bne.s   12b
13:     addq.l  #1, d3                  | then to the next one
        btst    #3, (a0)
        beq.s   13b
        rts

| set_dma_source: registers 21-23 from the byte address in a0.
        vdp_dma_source_routine

hint:   addq.w  #1, d5
        rte

vint:   addq.w  #1, d6
        rte

default_handler:
        rte

counters:
        .word   0x8A00, 0x8A01, 0x8A0F, 0x8ADF, 0x8AE0, 0x8AFF

        .align  2
dma_source:
        .rept   0x800
        .word   0x1234
        .endr
rom_end:
