| Two address-error details, shown on screen (and kept at 0xFF0000):
| - CMPM (A0)+,(A1)+ with A0 even and A1 odd, word and long: A0 and A1 as
|   the handler finds them (the second operand faults; A1 is not stepped);
| - JMP to an odd address, absolute long against absolute short: 1024 jumps
|   of each, each fault's handler going back to the loop, timed on the VDP's
|   H/V counter from line 0. Rows: V and H at the end for each form (the
|   long form reads its second address word before the fault: 2 clocks
|   more a jump, about 4 lines over the 1024).
        .include "common.inc"
        cart_header "VELMORA CPU FAULT RULES"

        .globl  start
        .section .vectors, "ax"
        .long   0x00FFFE00, start
        .long   default_handler         | 2 bus error
        .long   address_error           | 3
        .rept 61
        .long   default_handler
        .endr

        .text
start:  move.w  #0x2700, sr
        bsr     text_setup
        moveq   #1, d0
        moveq   #1, d1
        bsr     locate
        move.w  #TEXT_YELLOW, d7
        lea     title(pc), a0
        bsr     put_str

| CMPM.size (A0)+,(A1)+ with A1 odd: A0 and A1 as its fault leaves them,
| kept at store and shown on row.
        .macro cmpm_case size, store, text, row
        lea     0x00FF0100, a0
        lea     0x00FF0201, a1
        move.l  #1f, ae_next
        cmpm.\size (a0)+, (a1)+
1:      move.l  regs_a0, \store
        move.l  regs_a1, \store + 4
        lea     \text(pc), a0
        moveq   #\row, d0
        bsr     show_regs
        .endm
        cmpm_case w, cmpm_w, text_cmpm_w, 3
        cmpm_case l, cmpm_l, text_cmpm_l, 6

| 1024 faulting jumps to target from line 0; the H/V counter after them
| kept at store.
        .macro jmp_timing target, store
        bsr     line0
        move.w  #1023, d6
        move.l  #2f, ae_next
1:      jmp     \target
2:      dbra    d6, 1b
        move.w  VDP_HV, d5
        move.w  d5, \store
        .endm
        jmp_timing (0x00FF0101).l, hv_long
        jmp_timing (0x0101).w, hv_short

        moveq   #10, d0
        moveq   #1, d1
        bsr     locate
        move.w  #TEXT_WHITE, d7
        lea     text_jmp_l(pc), a0
        bsr     put_str
        moveq   #0, d2
        move.w  hv_long, d2
        moveq   #4, d3
        bsr     put_hex
        moveq   #11, d0
        bsr     locate
        lea     text_jmp_w(pc), a0
        bsr     put_str
        move.w  hv_short, d2
        bsr     put_hex
        move.w  #0x600D, done
idle:   bra.s   idle

| Waits for the start of line 0 (V counter 0 after a non-zero one).
line0:
1:      tst.b   VDP_HV
        beq.s   1b
1:      tst.b   VDP_HV
        bne.s   1b
        rts

| Row d0, label a0: A0 and A1 as the last address error left them.
show_regs:
        moveq   #1, d1
        bsr     locate
        move.w  #TEXT_WHITE, d7
        bsr     put_str
        lea     text_a0(pc), a0
        bsr     put_str
        move.l  regs_a0, d2
        moveq   #8, d3
        bsr     put_hex
        addq.w  #1, d0
        moveq   #1, d1
        bsr     locate
        lea     text_a1(pc), a0
        bsr     put_str
        move.l  regs_a1, d2
        bsr     put_hex
        rts

| Handlers.
address_error:
        move.l  a0, regs_a0
        move.l  a1, regs_a1
        lea     14(sp), sp              | the frame cannot be returned through
        move.l  ae_next, -(sp)
        rts

default_handler:
        rte

title:         .asciz "ADDRESS ERROR DETAILS"
text_cmpm_w:   .asciz "CMPM.W (A0)+,(A1)+ A1 ODD"
text_cmpm_l:   .asciz "CMPM.L (A0)+,(A1)+ A1 ODD"
text_a0:       .asciz " A0 "
text_a1:       .asciz "                   A1 "
text_jmp_l:    .asciz "1024 JMP ODD (XXX).L  HV "
text_jmp_w:    .asciz "1024 JMP ODD (XXX).W  HV "
        .even
        .include "../cpu_common/text.inc"
        .bss
regs_a0:        .long 0                 | 0xFF0000: A0 and A1 as the last handler found them
regs_a1:        .long 0                 | 0xFF0004
ae_next:        .long 0                 | 0xFF0008
hv_long:        .word 0                 | 0xFF000C
hv_short:       .word 0                 | 0xFF000E
done:           .word 0                 | 0xFF0010: 0x600D at the end
cmpm_w:         .long 0, 0              | 0xFF0012: A0, A1 after CMPM.W's fault
cmpm_l:         .long 0, 0              | 0xFF001A: after CMPM.L's
        .text
rom_end:
