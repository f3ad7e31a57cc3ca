| CPU benchmark, register-heavy mix: rounds of 1000 iterations of ten
| register instructions and a DBRA; D7 counts completed rounds.
| Per round: 1 + 1000 * 11 + 2 = 11003 instructions.
        .include "common.inc"
        cart_vectors
        cart_header "VELMORA CPU BENCH REG"

        .text
start:  move.w  #0x2700, sr
        moveq   #0, d7
        moveq   #1, d1
outer:  move.w  #999, d6
loop:   addq.l  #1, d0
        add.l   d0, d1
        eor.l   d1, d2
        lsr.l   #3, d3
        or.l    d2, d3
        swap    d4
        add.w   d3, d4
        sub.l   d4, d5
        move.l  d5, d0
        cmp.l   d1, d2
        dbra    d6, loop
        addq.l  #1, d7
        bra.s   outer

default_handler:
        rte
rom_end:
