| Six-button pad cartridge: once a frame (at the start of vertical blank,
| far more than 1.5 ms after the last), reads each port through a whole
| six-button cycle, four TH-high and four TH-low reads in turn, and keeps the
| eight reads of each port in work RAM; then counts the frame.
|   0xFF0000-0xFF0007: port 1's reads, TH high first (steps 1-8 of the cycle)
|   0xFF0008-0xFF000F: port 2's reads
|   0xFF0010: frames counted (word)
        .include "common.inc"
        .equ IO_DATA2, 0xA10005
        .equ IO_CTRL2, 0xA1000B
        cart_vectors
        cart_header "VELMORA PAD SIX"

        .text
start:  move.w  #0x2700, sr
        lea     VDP_CTRL, a2
        move.w  #0x8004, (a2)           | mode 1: no interrupts
        move.w  #0x8144, (a2)           | mode 2: display on, mode 5
        move.b  #0x40, IO_CTRL1         | TH is an output on both ports
        move.b  #0x40, IO_CTRL2
        move.b  #0x40, IO_DATA1         | TH idles high
        move.b  #0x40, IO_DATA2
        clr.w   WORK_RAM+0x10
loop:   move.w  (a2), d0                | wait for the vertical blank flag
        btst    #3, d0
        beq.s   loop
        lea     IO_DATA1, a1
        lea     WORK_RAM, a3
        bsr.s   cycle
        lea     IO_DATA2, a1
        lea     WORK_RAM+8, a3
        bsr.s   cycle
        addq.w  #1, WORK_RAM+0x10
1:      move.w  (a2), d0                | wait for the picture to start again
        btst    #3, d0
        bne.s   1b
        bra.s   loop

| Eight reads of the port at a1 into (a3)+: TH high, TH low, four times.
cycle:  moveq   #3, d7
1:      move.b  #0x40, (a1)
        nop
        nop
        move.b  (a1), (a3)+
        move.b  #0x00, (a1)
        nop
        nop
        move.b  (a1), (a3)+
        dbra    d7, 1b
        move.b  #0x40, (a1)             | TH idles high again
        rts

default_handler:
        rte
rom_end:
