| The DAC: first, with the DAC value at 0x80, the 68000 switches the DAC on
| and off every 10 frames from frame 10 to frame 70 (the console stays
| silent). From frame 80 the Z80 plays a 16-step sine (full swing) through
| the DAC from a loop of exactly 446 Z80 cycles a sample: 3579545 / 446 =
| 8025.9 samples a second, so a 501.6 Hz tone.
        .include "common.inc"
        .include "sound.inc"
        cart_vectors
        cart_header "VELMORA DAC Z80"

        .text
start:  move.w  #0x2700, sr
        move.w  #0x100, Z80_BUSREQ      | take the Z80's bus; out of reset, it
        move.w  #0x100, Z80_RESET       | grants it (held in reset it cannot)
wait:   btst    #0, Z80_BUSREQ
        bne.s   wait
        lea     z80_code, a0            | the program at 0x0000
        lea     Z80_RAM, a1
        moveq   #z80_end - z80_code - 1, d0
copy:   move.b  (a0)+, (a1)+
        dbra    d0, copy
        lea     Z80_RAM + 0x1000, a1    | the sine, 16 times over, at 0x1000
        moveq   #15, d1
1:      lea     sine, a0
        moveq   #15, d0
2:      move.b  (a0)+, (a1)+
        dbra    d0, 2b
        dbra    d1, 1b

        fm0     0x2A, 0x80              | the DAC's centre
        wait_frames 10
        moveq   #5, d6
toggle: fm0     0x2B, 0x80              | on
        wait_frames 5
        fm0     0x2B, 0x00              | off
        wait_frames 5
        dbra    d6, toggle
        wait_frames 10
        fm0     0x2B, 0x80              | on, and leave the address at 0x2A
        fm0     0x2A, 0x80
        move.w  #0x100, Z80_RESET       | the Z80 runs
        move.w  #0, Z80_BUSREQ
idle:   bra.s   idle

sine:   .byte   0x80, 0xB1, 0xDA, 0xF5, 0xFF, 0xF5, 0xDA, 0xB1
        .byte   0x80, 0x4F, 0x26, 0x0B, 0x01, 0x0B, 0x26, 0x4F

z80_code:
        .byte   0xF3                    | di
        .byte   0x21, 0x00, 0x10        | ld hl, 0x1000
        .byte   0x11, 0x01, 0x40        | ld de, 0x4001
        .byte   0x7E                    | loop: ld a, (hl)      7
        .byte   0x12                    | ld (de), a            7
        .byte   0x2C                    | inc l                 4
        .byte   0x06, 0x20              | ld b, 32              7
        .byte   0x10, 0xFE              | djnz $               31 x 13 + 8
        .byte   0xC3, 0x07, 0x00        | jp loop              10: 446 in all
z80_end:
        .even

        sound_subroutines
default_handler:
        rte
rom_end:
