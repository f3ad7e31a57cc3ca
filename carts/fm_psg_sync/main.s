| FM and PSG in time: on frame 30 the 68000 keys an FM note (channel 1,
| 440 Hz, left only) and, at once, turns on PSG channel 1 (period 254,
| full volume; the PSG is heard on both sides). Both stop on frame 60.
        .include "common.inc"
        .include "sound.inc"
        cart_vectors
        cart_header "VELMORA FM PSG SYNC"

        .text
start:  move.w  #0x2700, sr
        move.w  #0x100, Z80_BUSREQ
        psg     0x9F
        psg     0xBF
        psg     0xDF
        psg     0xFF
        psg     0x8E                    | channel 1 period 254, still off
        psg     0x0F
        fm0     0x2B, 0x00
        fm0     0xB0, 0x07
        fm0     0xB4, 0x80              | left only
        fm0     0x30, 0x01
        fm0     0x34, 0x01
        fm0     0x38, 0x01
        fm0     0x3C, 0x01
        fm0     0x40, 0x7F
        fm0     0x44, 0x7F
        fm0     0x48, 0x7F
        fm0     0x4C, 0x00
        fm0     0x5C, 0x1F
        fm0     0x6C, 0x00
        fm0     0x7C, 0x00
        fm0     0x8C, 0x0F
        fm0     0xA4, 0x24
        fm0     0xA0, 0x3B
        wait_frames 30
        fm0     0x28, 0x80              | FM key on
        psg     0x90                    | PSG on, a few cycles later
        wait_frames 30
        fm0     0x28, 0x00
        psg     0x9F
idle:   bra.s   idle

        sound_subroutines
default_handler:
        rte
rom_end:
