| FM timers measured in lines: for each case below the timer runs (reloading
| itself) and the lines passed over N overflows after its first are counted
| on the VDP's line counter (the first overflow after a start is not a whole
| period: timer A spends a sample loading, timer B counts at the ticks of a
| divider that never stops); the counts are stored as longs from
| WORK_RAM + 0x10, then "TIMR" at WORK_RAM. Cases: timer A at 0, 512 and 1000
| (8 overflows each), timer B at 0 (4 overflows) and 200 (8 overflows).
        .include "common.inc"
        .include "sound.inc"
        cart_vectors
        cart_header "VELMORA FM TIMERS"

        .text
start:  move.w  #0x2700, sr
        move.w  #0x100, Z80_BUSREQ
        lea     WORK_RAM + 0x10, a1
        lea     cases, a2
        moveq   #4, d4                  | five cases
next:   fm0     0x27, 0x30              | both timers stopped, flags cleared
        move.b  #0x24, FM_ADDR0         | timer A value
        move.b  (a2)+, FM_DATA0
        move.b  #0x25, FM_ADDR0
        move.b  (a2)+, FM_DATA0
        move.b  #0x26, FM_ADDR0         | timer B value
        move.b  (a2)+, FM_DATA0
        move.b  (a2)+, d3               | 0x27: run and flag bits of the timer
        moveq   #0, d2
        move.b  (a2)+, d2               | overflows to count
        move.b  (a2)+, d1               | its status bit mask
        moveq   #0, d6                  | lines counted
        move.b  VDP_LINE, d5
        wait_frames 1                   | start on a frame's vertical blank
        move.b  VDP_LINE, d5
        move.b  #0x27, FM_ADDR0
        move.b  d3, FM_DATA0            | start
first:  move.b  FM_ADDR0, d0            | the first overflow
        and.b   d1, d0
        beq.s   first
        move.b  d3, d0                  | clear the flag; the timer runs on
        or.b    #0x30, d0
        move.b  #0x27, FM_ADDR0
        move.b  d0, FM_DATA0
        move.b  VDP_LINE, d5            | counted from here
count:  move.b  VDP_LINE, d0
        cmp.b   d5, d0
        beq.s   1f
        move.b  d0, d5
        addq.l  #1, d6
1:      move.b  FM_ADDR0, d0
        and.b   d1, d0
        beq.s   count
        move.b  d3, d0                  | clear the flag; the timer runs on
        or.b    #0x30, d0
        move.b  #0x27, FM_ADDR0
        move.b  d0, FM_DATA0
        subq.w  #1, d2
        bne.s   count
        move.l  d6, (a1)+
        dbra    d4, next
        fm0     0x27, 0x30
        lea     WORK_RAM, a0
        move.l  #0x54494D52, (a0)       | "TIMR"
idle:   bra.s   idle

| A high, A low, B, 0x27 value, overflows, status bit
cases:  .byte   0x00, 0x00, 0x00, 0x05, 8, 1    | A = 0
        .byte   0x80, 0x00, 0x00, 0x05, 8, 1    | A = 512
        .byte   0xFA, 0x00, 0x00, 0x05, 8, 1    | A = 1000
        .byte   0x00, 0x00, 0x00, 0x0A, 4, 2    | B = 0
        .byte   0x00, 0x00, 0xC8, 0x0A, 8, 2    | B = 200
        .even

        sound_subroutines
default_handler:
        rte
rom_end:
