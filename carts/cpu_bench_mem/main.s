| CPU benchmark, memory-heavy mix: rounds of 256 iterations that read a long
| from ROM, write and re-read it in work RAM, write a word, bump a counter in
| work RAM, plus a DBRA; D7 counts completed rounds.
| Per round: 5 + 256 * 7 + 2 = 1799 instructions.
        .include "common.inc"
        cart_vectors
        cart_header "VELMORA CPU BENCH MEM"

        .text
start:  move.w  #0x2700, sr
        moveq   #0, d7
        lea     WORK_RAM + 0x8000, a3
outer:  lea     table(pc), a1
        lea     WORK_RAM, a0
        lea     WORK_RAM + 0x2000, a2
        move.w  #255, d6
loop:   move.l  (a1)+, d0               | ROM read
        move.l  d0, (a0)+               | work RAM write
        add.l   -4(a0), d1              | work RAM read
        move.w  d1, (a2)+               | work RAM write
        eor.l   d0, d2
        addq.l  #1, (a3)                | work RAM read-modify-write
        dbra    d6, loop
        addq.l  #1, d7
        bra.s   outer

default_handler:
        rte

        .even
table:
        .rept 256
        .long   0x12345678
        .endr
rom_end:
