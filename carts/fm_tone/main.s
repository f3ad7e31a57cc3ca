| FM tone cartridge: channel 1 on algorithm 7 with only operator 4 audible
| plays 440 Hz (block 4, frequency number 1083), about half a second each on
| the left, on the right and on both sides, then is keyed off and stays
| silent. Time is measured with FM timer A (424 samples per overflow at value
| 0), so the cartridge needs neither the VDP nor interrupts.
        .include "common.inc"
        cart_vectors
        cart_header "VELMORA FM TONE"

        .equ TICKS, 26                  | timer A overflows per part, about 0.5 s

        .macro  fm0 reg, val
        move.b  #\reg, FM_ADDR0
        move.b  #\val, FM_DATA0
        .endm

        .text
start:  move.w  #0x2700, sr
        fm0     0x2B, 0x00              | DAC off
        fm0     0xB0, 0x07              | algorithm 7, no feedback
        fm0     0xB4, 0x80              | left only
        fm0     0x30, 0x01              | multiple 1 on all four operators
        fm0     0x34, 0x01
        fm0     0x38, 0x01
        fm0     0x3C, 0x01
        fm0     0x40, 0x7F              | operators 1-3 silent
        fm0     0x44, 0x7F
        fm0     0x48, 0x7F
        fm0     0x4C, 0x00              | operator 4 at full level
        fm0     0x5C, 0x1F              | fastest attack
        fm0     0x6C, 0x00              | no decay
        fm0     0x7C, 0x00
        fm0     0x8C, 0x0F              | sustain level 0, fastest release
        fm0     0xA4, 0x24              | block 4, frequency number 0x43B
        fm0     0xA0, 0x3B
        fm0     0x24, 0x00              | timer A value 0
        fm0     0x25, 0x00
        fm0     0x27, 0x15              | load A, flag A on

        fm0     0x28, 0x80              | key on operator 4 of channel 1
        bsr     wait_part
        fm0     0xB4, 0x40              | right only
        bsr     wait_part
        fm0     0xB4, 0xC0              | both sides
        bsr     wait_part
        fm0     0x28, 0x00              | key off
        bsr     wait_part
        lea     WORK_RAM, a0
        move.l  #0x544F4E45, (a0)       | "TONE": the sequence has finished
idle:   bra.s   idle

| Waits TICKS overflows of timer A, re-arming it after each one.
wait_part:
        move.w  #TICKS-1, d7
1:      btst    #0, FM_ADDR0
        beq.s   1b
        fm0     0x27, 0x15              | clear the flag, load A again
        dbra    d7, 1b
        rts

default_handler:
        rte
rom_end:
