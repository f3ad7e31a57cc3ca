| Exceptions as the 68000 takes them, shown on screen:
| - three address errors (a word read, a long write, a jump to an odd
|   address), each handler printing the group-0 frame it finds: the access
|   word (R/W, I/N, function code over the instruction register's upper
|   bits), the access address, the instruction register, SR and PC;
| - ILLEGAL, an opcode of the 68010 (MOVE CCR,D0) that the 68000 does not
|   define, line 1010 and line 1111, each caught by its handler with the
|   instruction's own address stacked;
| - a privileged instruction in user mode, which stacks its own address.
| Values the chip gives are green, others red; the frames are also kept at
| 0xFF0000 (see the end of this file).
        .include "common.inc"
        cart_header "VELMORA CPU EXCEPTIONS"

        .globl  start
        .section .vectors, "ax"
        .long   0x00FFFE00, start
        .long   default_handler         | 2 bus error
        .long   address_error           | 3
        .long   illegal                 | 4 illegal instruction
        .long   default_handler, default_handler, default_handler
        .long   privilege               | 8
        .long   default_handler         | 9 trace
        .long   line_a                  | 10
        .long   line_f                  | 11
        .rept 52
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

| Address errors. Each handler keeps the frame and goes on at ae_next.
        lea     0x00FF0101, a0
        move.l  #1f, ae_next
ae_read: move.w (a0), d0                | word read at an odd address
1:      lea     ae_read(pc), a3
        move.w  #0x3015, d4             | read, supervisor data, over 0x3010
        move.l  #0x00FF0101, d5
        move.l  #0x2700, d6
        lea     2(a3), a4               | the chip's pc: 2 past the opcode here
        moveq   #3, d0
        lea     text_ae_read(pc), a0
        bsr     show_frame

        lea     0x00FF0203, a1
        move.l  #0x12345678, d1
        move.w  #0x2704, sr             | Z set: a long from a register sets no flag before its write
        move.l  #1f, ae_next
ae_write: move.l d1, (a1)
1:      lea     ae_write(pc), a3
        move.w  #0x2285, d4             | write, supervisor data, over 0x2281
        move.l  #0x00FF0203, d5
        move.l  #0x2704, d6
        lea     4(a3), a4
        moveq   #7, d0
        lea     text_ae_write(pc), a0
        bsr     show_frame

        lea     odd_target + 1, a2
        move.w  #0x2700, sr
        move.l  #1f, ae_next
ae_jump: jmp    (a2)
1:      lea     ae_jump(pc), a3
        move.w  #0x4ED6, d4             | read, supervisor program, over 0x4ED2
        lea     odd_target + 1, a5
        move.l  a5, d5
        move.l  #0x2700, d6
        lea     2(a3), a4
        moveq   #11, d0
        lea     text_ae_jump(pc), a0
        bsr     show_frame

| Invalid instructions: each handler keeps the stacked pc and steps over
| the one-word instruction.
        moveq   #15, d0
        lea     text_illegal(pc), a0
        lea     at_illegal(pc), a3
at_illegal: illegal
        bsr     show_invalid
        moveq   #16, d0
        lea     text_68010(pc), a0
        lea     at_68010(pc), a3
at_68010: .word 0x42C0                  | MOVE CCR,D0 on a 68010
        bsr     show_invalid
        moveq   #17, d0
        lea     text_line_a(pc), a0
        lea     at_line_a(pc), a3
at_line_a: .word 0xA123
        bsr     show_invalid
        moveq   #18, d0
        lea     text_line_f(pc), a0
        lea     at_line_f(pc), a3
at_line_f: .word 0xF123
        bsr     show_invalid

| A privileged instruction in user mode; the handler returns to supervisor
| mode past it.
        move.l  sp, usp
        andi.w  #0xDFFF, sr
        lea     at_priv(pc), a3
at_priv: move.w #0x2700, sr
        moveq   #19, d0
        lea     text_priv(pc), a0
        bsr     show_invalid
        moveq   #21, d0
        moveq   #1, d1
        bsr     locate
        move.w  #TEXT_WHITE, d7
        lea     text_vectors(pc), a0
        bsr     put_str
        move.w  #TEXT_GREEN, d7
        move.l  vectors_seen, d2
        cmpi.l  #0x44AB8, d2            | 4, 4, 10, 11, 8 in turn
        beq.s   2f
        move.w  #TEXT_RED, d7
2:      moveq   #7, d3
        bsr     put_hex
        move.w  #0x600D, done
idle:   bra.s   idle

| Handlers.
address_error:
        movem.l a0-a1, -(sp)
        lea     8(sp), a0
        lea     frame, a1
        move.l  (a0)+, (a1)+            | access word, access address high
        move.l  (a0)+, (a1)+            | access address low, instruction register
        move.l  (a0)+, (a1)+            | SR, PC high
        move.w  (a0)+, (a1)+            | PC low
        movem.l (sp)+, a0-a1
        lea     14(sp), sp              | the frame cannot be returned through
        move.w  #0x2700, sr
        move.l  ae_next, -(sp)
        rts

illegal:    moveq   #4, d2
            bra.s   invalid
line_a:     moveq   #10, d2
            bra.s   invalid
line_f:     moveq   #11, d2
            bra.s   invalid
privilege:  moveq   #8, d2
invalid:    move.l  vectors_seen, d3
            lsl.l   #4, d3
            or.b    d2, d3
            move.l  d3, vectors_seen
            move.l  2(sp), stacked_pc
            addq.l  #2, 2(sp)
            cmpi.b  #8, d2
            bne.s   1f
            addq.l  #2, 2(sp)           | MOVE #,SR has two words
            ori.w   #0x2000, (sp)       | back in supervisor mode
1:          rte

default_handler:
        rte

| show_frame: row d0, label a0; expected access word d4, address d5, SR d6,
| PC a4, IR the opcode at a3.
show_frame:
        moveq   #1, d1
        bsr     locate
        move.w  #TEXT_WHITE, d7
        bsr     put_str
        addq.w  #1, d0
        moveq   #3, d1
        bsr     locate
        lea     text_access(pc), a0
        bsr     put_str
        move.w  frame, d2
        move.w  d4, d3
        bsr     green_word
        lea     text_addr(pc), a0
        bsr     put_str
        move.l  frame + 2, d2
        move.l  d5, d3
        bsr     green_long
        lea     text_ir(pc), a0
        bsr     put_str
        move.w  frame + 6, d2
        move.w  (a3), d3
        bsr     green_word
        addq.w  #1, d0
        moveq   #3, d1
        bsr     locate
        lea     text_sr(pc), a0
        bsr     put_str
        move.w  frame + 8, d2
        move.w  d6, d3
        bsr     green_word
        lea     text_pc(pc), a0
        bsr     put_str
        move.l  frame + 10, d2
        move.l  a4, d3
        bsr     green_long
        rts

| show_invalid: row d0, label a0; the stacked pc against a3.
show_invalid:
        moveq   #1, d1
        bsr     locate
        move.w  #TEXT_WHITE, d7
        bsr     put_str
        lea     text_stacked(pc), a0
        bsr     put_str
        move.l  stacked_pc, d2
        move.l  a3, d3
        bsr     green_long
        rts

| Four or eight hex digits of d2, green when d2 equals d3, then white again.
green_word:
        movem.l d3, -(sp)
        move.w  #TEXT_GREEN, d7
        cmp.w   d2, d3
        beq.s   1f
        move.w  #TEXT_RED, d7
1:      moveq   #4, d3
        bra.s   green_out
green_long:
        movem.l d3, -(sp)
        move.w  #TEXT_GREEN, d7
        cmp.l   d2, d3
        beq.s   1f
        move.w  #TEXT_RED, d7
1:      moveq   #8, d3
green_out:
        bsr     put_hex
        move.w  #TEXT_WHITE, d7
        movem.l (sp)+, d3
        rts

title:         .asciz "EXCEPTIONS AS THE 68000 TAKES THEM"
text_ae_read:  .asciz "ADDRESS ERROR: MOVE.W (A0),D0"
text_ae_write: .asciz "ADDRESS ERROR: MOVE.L D1,(A1)"
text_ae_jump:  .asciz "ADDRESS ERROR: JMP (A2)"
text_access:   .asciz "ACCESS "
text_addr:     .asciz " ADDRESS "
text_ir:       .asciz " IR "
text_sr:       .asciz "SR     "
text_pc:       .asciz " PC      "
text_illegal:  .asciz "ILLEGAL          "
text_68010:    .asciz "MOVE CCR,D0 68010"
text_line_a:   .asciz "LINE 1010        "
text_line_f:   .asciz "LINE 1111        "
text_priv:     .asciz "MOVE #,SR IN USER"
text_stacked:  .asciz " STACKED PC "
text_vectors:  .asciz "VECTORS TAKEN IN TURN           "
        .even
odd_target:
        rts
        .even

        .include "../cpu_common/text.inc"

        .bss
frame:          .space 14               | 0xFF0000: the last address error frame
ae_next:        .long 0                 | 0xFF000E
stacked_pc:     .long 0                 | 0xFF0012
vectors_seen:   .long 0                 | 0xFF0016: the vectors taken, a digit each
done:           .word 0                 | 0xFF001A: 0x600D at the end
        .text
rom_end:
