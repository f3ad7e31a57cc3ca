| VDP interrupts: horizontal interrupts every 16 lines (register 10 = 15)
| and the vertical interrupt. Both planes are empty, so the picture is the
| background colour: the vertical interrupt sets it to palette 0 colour 0,
| and every horizontal interrupt steps it to the next colour, drawing bands
| 16 lines high. Each horizontal interrupt stores the HV counter it reads
| in a table at 0xFF0010 (word k for the k-th interrupt of the frame); the
| vertical interrupt count is at 0xFF0000, the number of horizontal
| interrupts in the frame before at 0xFF0004, and the status word read in
| the vertical interrupt at 0xFF0008.
        .include "common.inc"
        cart_vectors hint=hint, vint=vint
        cart_header "VELMORA VDP INTERRUPTS"
        .include "../vdp_common/vdp.inc"

        .text
start:  move.w  #0x2700, sr
        bsr     vdp_setup
        moveq   #0, d5                  | band colour
        lea     hv_table, a5
        vdp_reg 10, 15
        vdp_reg 0, 0x14                 | horizontal interrupt on
        vdp_reg 1, 0x64                 | display and vertical interrupt on
        move.w  #0x2000, sr
idle:   bra.s   idle

hint:   move.w  VDP_HV, (a5)+
        addq.w  #1, d5
        move.w  d5, d6
        andi.w  #15, d6
        ori.w   #0x8700, d6
        move.w  d6, VDP_CTRL
        rte

vint:   move.w  VDP_CTRL, status_seen
        addq.l  #1, vblank_count
        move.w  d5, hints_seen
        moveq   #0, d5
        move.w  #0x8700, VDP_CTRL
        lea     hv_table, a5
        rte

default_handler:
        rte

        .bss
hints_seen:     .word 0                 | 0xFF0004: horizontal interrupts in the last frame
        .word   0
status_seen:    .word 0                 | 0xFF0008
        .word   0, 0, 0
hv_table:       .space 64               | 0xFF0010
        .text
rom_end:
