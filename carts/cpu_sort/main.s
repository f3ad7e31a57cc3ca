| CPU sort cartridge: copies 64 signed words from ROM to work RAM, sorts
| them in place (insertion sort), then leaves a checksum, a TRAP count and a
| done marker after them. Interrupts stay masked; no device is touched.
| Result block at WORK_RAM+0x100: sum.l, rotated xor.w, 0x600D.w, trap count.b.
        .include "common.inc"
        cart_vectors other=trap_handler
        cart_header "VELMORA CPU SORT"

        .equ DATA,   WORK_RAM
        .equ RESULT, WORK_RAM + 0x100

        .text
start:  move.w  #0x2700, sr
        lea     table(pc), a0
        lea     DATA, a1
        moveq   #63, d0
copy:   move.w  (a0)+, (a1)+
        dbra    d0, copy

        lea     DATA, a0
        moveq   #1, d1                  | i
outer:  cmp.w   #64, d1
        bge.s   sorted
        move.w  d1, d2
        add.w   d2, d2
        move.w  0(a0,d2.w), d3          | key
        move.w  d1, d4
        subq.w  #1, d4                  | j
inner:  tst.w   d4
        bmi.s   place
        move.w  d4, d5
        add.w   d5, d5
        move.w  0(a0,d5.w), d6
        cmp.w   d3, d6
        ble.s   place                   | data[j] <= key: stop shifting
        move.w  d6, 2(a0,d5.w)
        subq.w  #1, d4
        bra.s   inner
place:  move.w  d4, d5
        add.w   d5, d5
        move.w  d3, 2(a0,d5.w)
        addq.w  #1, d1
        bra.s   outer

sorted: bsr     checksum
        trap    #0
        trap    #15
        move.w  #0x600D, RESULT+6
done:   bra.s   done

| sum of the words (sign-extended) and a xor rotated left by 3 after each word
checksum:
        movem.l d0-d2/a0, -(a7)
        lea     DATA, a0
        moveq   #0, d0
        moveq   #0, d1
        moveq   #63, d2
1:      move.w  (a0)+, d3
        ext.l   d3
        add.l   d3, d0
        eor.w   d3, d1
        rol.w   #3, d1
        dbra    d2, 1b
        move.l  d0, RESULT
        move.w  d1, RESULT+4
        movem.l (a7)+, d0-d2/a0
        rts

trap_handler:
        addq.b  #1, RESULT+8
        rte

default_handler:
        rte

        .even
table:
        .word   5393, 595, -20943, -16456, -15254, 13733, -8070, 29729
        .word   17400, -31537, -32768, 19540, -4153, -5600, -5182, 1145
        .word   -9628, 28578, 15425, -17244, 32767, 517, -27526, 28621
        .word   -6521, -2994, 23824, -24076, 7866, 8740, 0, -4261
        .word   -31297, 18298, 27496, 14849, 16849, 16356, 10751, -24104
        .word   13733, 28062, 22810, -23685, 31916, -24271, -11758, 11542
        .word   -17535, 22268, -32393, -23714, -28726, 31726, -8308, -3849
        .word   11663, -18465, -9718, -11357, 12518, -1245, 25016, -10006
rom_end:
