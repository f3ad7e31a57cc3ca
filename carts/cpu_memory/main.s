| Work RAM as the console maps it, shown on screen:
| - a stack at 0 calling a subroutine: the return address lands at
|   0xFFFFFC (addresses are 24 bits), SP reads 0xFFFFFFFC inside;
| - a stack at 0xFF0000: the return address lands at 0xFEFFFC, the top of
|   the copy of work RAM below, read back at 0xFFFFFC;
| - a word written through each 64 KB copy of work RAM (0xE00000-0xFFFFFF)
|   read back at 0xFF0200;
| - TAS on work RAM sets the flags but leaves the byte as it was.
| Results in green when they are the console's, in red otherwise. The
| values are also kept at 0xFF0000 (see the end of this file).
        .include "common.inc"
        cart_vectors
        cart_header "VELMORA CPU WORK RAM"

        .text
start:  move.w  #0x2700, sr
        bsr     text_setup
        moveq   #1, d0
        moveq   #1, d1
        bsr     locate
        move.w  #TEXT_YELLOW, d7
        lea     title(pc), a0
        bsr     put_str

| Stack at 0.
        movea.l sp, a6
        suba.l  a7, a7
        bsr     sub_stack               | returns SP inside in d4, the pushed long in d5
ret0:   movea.l sp, a3                  | 0 again after the return
        movea.l a6, sp
        moveq   #3, d0
        lea     text_stack0(pc), a0
        move.l  #ret0, d6
        move.l  #0xFFFFFFFC, d2
        bsr     show_stack
        move.l  a3, d3
        or.l    d3, d6                  | d6 was 0 when all matched
        move.l  d6, result_stack0

| Stack at 0xFF0000.
        movea.l #0xFF0000, sp
        bsr     sub_stack
ret1:   movea.l a6, sp
        movea.l 0x00FFFFFC.l, a3        | the same long, through the usual copy
        moveq   #5, d0
        lea     text_stack1(pc), a0
        move.l  #ret1, d6
        move.l  #0x00FEFFFC, d2
        bsr     show_stack
        move.l  a3, d3
        sub.l   #ret1, d3
        or.l    d3, d6
        move.l  d6, result_stack1

| Each copy of work RAM.
        moveq   #7, d0
        moveq   #1, d1
        bsr     locate
        move.w  #TEXT_WHITE, d7
        lea     text_copies(pc), a0
        bsr     put_str
        moveq   #0, d4                  | copy number
        lea     copies_read, a5
1:      move.l  d4, d2
        swap    d2
        addi.l  #0xE00200, d2
        movea.l d2, a1
        move.w  d4, d2
        addi.w  #0xE0, d2
        move.w  d2, (a1)                | 0xE0 + k through copy k
        move.w  0xFF0200, d2            | read back through the usual copy
        move.w  d2, (a5)+
        move.w  d4, d0                  | 8 to a row, 4 cells each
        lsr.w   #3, d0
        addi.w  #9, d0
        move.w  d4, d1
        andi.w  #7, d1
        lsl.w   #2, d1
        addq.w  #3, d1
        bsr     locate
        move.w  d4, d3
        addi.w  #0xE0, d3
        move.w  #TEXT_GREEN, d7
        cmp.w   d2, d3
        beq.s   2f
        move.w  #TEXT_RED, d7
2:      moveq   #2, d3
        bsr     put_hex
        addq.w  #1, d4
        cmpi.w  #32, d4
        bne.s   1b

| TAS on work RAM: 0x12, 0x00 and 0x80.
        moveq   #14, d0
        moveq   #1, d1
        bsr     locate
        move.w  #TEXT_WHITE, d7
        lea     text_tas(pc), a0
        bsr     put_str
        lea     tas_cases(pc), a4
        lea     tas_seen, a5
        moveq   #15, d0
        moveq   #2, d4
3:      moveq   #0, d2
        move.b  (a4)+, d2               | the byte
        move.b  d2, 0xFF0100
        move.w  #0x2700, sr             | flags clear
        tas     0xFF0100
        move.w  sr, d5
        moveq   #0, d6
        move.b  0xFF0100, d6
        move.b  d6, (a5)+
        move.b  d5, (a5)+
        moveq   #2, d1
        bsr     locate
        move.w  #TEXT_WHITE, d7
        lea     text_byte(pc), a0
        bsr     put_str
        moveq   #2, d3
        bsr     put_hex                 | as written
        lea     text_after(pc), a0
        bsr     put_str
        exg     d2, d6
        move.w  #TEXT_GREEN, d7         | as read back: the same on the console
        cmp.b   d2, d6
        beq.s   4f
        move.w  #TEXT_RED, d7
4:      bsr     put_hex
        move.w  #TEXT_WHITE, d7
        lea     text_ccr(pc), a0
        bsr     put_str
        move.w  d5, d2
        andi.w  #0x1F, d2
        move.b  (a4)+, d6               | the flags the chip sets
        move.w  #TEXT_GREEN, d7
        cmp.b   d2, d6
        beq.s   5f
        move.w  #TEXT_RED, d7
5:      bsr     put_hex
        addq.w  #1, d0
        dbra    d4, 3b

        move.w  #0x600D, done
idle:   bra.s   idle

| The subroutine both stack tests call: SP inside and the long it pushed.
sub_stack:
        move.l  sp, d4
        move.l  (sp), d5
        rts

| show_stack: row d0, label a0, SP inside d4 (d2 expected), pushed long d5
| (d6 expected). Leaves d6 = 0 when both matched.
show_stack:
        moveq   #1, d1
        bsr     locate
        move.w  #TEXT_WHITE, d7
        bsr     put_str
        lea     text_sp(pc), a0
        bsr     put_str
        move.w  #TEXT_GREEN, d7
        cmp.l   d2, d4
        beq.s   1f
        move.w  #TEXT_RED, d7
1:      sub.l   d4, d2
        move.l  d2, -(sp)
        move.l  d4, d2
        moveq   #8, d3
        bsr     put_hex
        move.w  #TEXT_WHITE, d7
        lea     text_ret(pc), a0
        bsr     put_str
        move.w  #TEXT_GREEN, d7
        cmp.l   d6, d5
        beq.s   2f
        move.w  #TEXT_RED, d7
2:      move.l  d5, d2
        bsr     put_hex
        sub.l   d5, d6
        or.l    (sp)+, d6
        rts

default_handler:
        rte

title:       .asciz "WORK RAM AS THE CONSOLE MAPS IT"
text_stack0: .asciz "STACK 0     "
text_stack1: .asciz "STACK FF0000"
text_sp:     .asciz " SP "
text_ret:    .asciz " RET "
text_copies: .asciz "64K COPIES E0-FF, READ AT FF0200:"
text_tas:    .asciz "TAS ON WORK RAM:"
text_byte:   .asciz "BYTE "
text_after:  .asciz " AFTER TAS "
text_ccr:    .asciz " CCR "
| Byte before TAS, then the condition codes TAS leaves (X N Z V C).
tas_cases:   .byte 0x12, 0x00, 0x00, 0x04, 0x80, 0x08
        .even

        .include "../cpu_common/text.inc"

        .bss
result_stack0:  .long 0                 | 0xFF0000: 0 when the stack at 0 behaved
result_stack1:  .long 0                 | 0xFF0004: 0 for the stack at 0xFF0000
done:           .word 0                 | 0xFF0008: 0x600D at the end
copies_read:    .space 64               | 0xFF000A: the 32 words read back
tas_seen:       .space 6                | 0xFF004A: byte and CCR after each TAS
        .text
rom_end:
