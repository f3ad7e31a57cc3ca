| CPU-heavy soak cartridge: the 68000 never idles. Each pass fills 128 words
| of work RAM from a pseudo-random sequence and insertion-sorts them, runs a
| routine copied into work RAM whose immediate it rewrites every pass,
| multiplies and divides, raises a TRAP, and calls one of 64 entries of a
| computed jump table. Horizontal and vertical interrupts count in work RAM.
| Work RAM: +0 passes.l, +4 vint count.l, +8 hint count.l, +0x100 sort area,
| +0x400 the copied routine.
        .include "common.inc"
        cart_vectors hint=hint_handler, vint=vint_handler, other=trap_handler
        cart_header "VELMORA CPU HEAVY"

        .equ PASSES, WORK_RAM
        .equ VCOUNT, WORK_RAM + 4
        .equ HCOUNT, WORK_RAM + 8
        .equ SORT,   WORK_RAM + 0x100
        .equ RAMFN,  WORK_RAM + 0x400

        .text
start:  move.w  #0x2700, sr
        lea     WORK_RAM, a0
        move.w  #0x3FF, d0
clear:  clr.l   (a0)+
        dbra    d0, clear
        move.w  #0x8014, VDP_CTRL       | horizontal interrupt on
        move.w  #0x8A10, VDP_CTRL       | every 17 lines
        move.w  #0x8164, VDP_CTRL       | display, vertical interrupt
        | Copy the RAM routine.
        lea     ram_routine(pc), a0
        lea     RAMFN, a1
        move.w  #(ram_routine_end - ram_routine) / 2 - 1, d0
copy:   move.w  (a0)+, (a1)+
        dbra    d0, copy
        move.l  #0x12345678, d5         | random state
        move.w  #0x2000, sr

pass:   | Fill and sort 128 words.
        lea     SORT, a0
        move.w  #127, d0
fill:   move.l  d5, d1
        lsl.l   #5, d1
        eor.l   d1, d5
        move.l  d5, d1
        lsr.l   #7, d1
        eor.l   d1, d5
        move.w  d5, (a0)+
        dbra    d0, fill
        lea     SORT, a0
        moveq   #1, d0                  | i
outer:  move.w  d0, d1
        add.w   d1, d1
        move.w  0(a0,d1.w), d2          | key
        move.w  d0, d3
inner:  subq.w  #1, d3
        bmi.s   place
        move.w  d3, d1
        add.w   d1, d1
        cmp.w   0(a0,d1.w), d2
        bge.s   place
        move.w  0(a0,d1.w), 2(a0,d1.w)
        bra.s   inner
place:  move.w  d3, d1
        add.w   d1, d1
        move.w  d2, 2(a0,d1.w)
        addq.w  #1, d0
        cmp.w   #128, d0
        blt.s   outer

        | The RAM routine, with its immediate rewritten first.
        move.w  d5, RAMFN + 2
        jsr     RAMFN

        | Arithmetic.
        move.l  d5, d1
        andi.l  #0x7FFF, d1
        addq.l  #1, d1
        move.l  #1000000, d2
        divu    d1, d2
        muls    d1, d2
        divs    #-7, d2
        trap    #3

        | One of 64 jump-table entries, picked by the random state.
        move.w  d5, d1
        andi.w  #63, d1
        add.w   d1, d1
        add.w   d1, d1
        lea     table(pc), a1
        jsr     0(a1,d1.w)

        addq.l  #1, PASSES
        bra     pass

| Copied into work RAM: its first instruction's immediate is rewritten.
ram_routine:
        move.w  #0, d6
        rol.w   #3, d6
        add.w   d6, d4
        rts
ram_routine_end:

| 64 entries of four bytes: addq then rts.
table:
        .rept 64
        addq.l  #1, d4
        rts
        .endr

hint_handler:
        addq.l  #1, HCOUNT
        rte
vint_handler:
        addq.l  #1, VCOUNT
        rte
trap_handler:
default_handler:
        rte
rom_end:
