| FM LFO: channel 1 on algorithm 7 with only operator 4 audible plays 440 Hz
| (block 4, frequency number 1083) from frame 10 with the LFO at rate 3 (67
| samples a step: 6.21 Hz at 53,267 Hz): vibrato at depth 7 until frame 130,
| then tremolo at depth 3 (operator 4's AM on) until frame 250; then silence.
        .include "common.inc"
        .include "sound.inc"
        cart_vectors
        cart_header "VELMORA FM LFO"

        .text
start:  move.w  #0x2700, sr
        move.w  #0x100, Z80_BUSREQ      | the FM ports are the Z80's: hold it
        fm0     0x2B, 0x00
        fm0     0xB0, 0x07              | algorithm 7, no feedback
        fm0     0xB4, 0xC0              | both sides, no LFO depths yet
        fm0     0x30, 0x01
        fm0     0x34, 0x01
        fm0     0x38, 0x01
        fm0     0x3C, 0x01
        fm0     0x40, 0x7F
        fm0     0x44, 0x7F
        fm0     0x48, 0x7F
        fm0     0x4C, 0x00              | operator 4 at full level
        fm0     0x5C, 0x1F
        fm0     0x6C, 0x00
        fm0     0x7C, 0x00
        fm0     0x8C, 0x0F
        fm0     0xA4, 0x24              | block 4, frequency number 0x43B
        fm0     0xA0, 0x3B
        fm0     0x22, 0x0B              | LFO on, rate 3
        wait_frames 10
        fm0     0xB4, 0xC7              | vibrato depth 7
        fm0     0x28, 0x80              | key on operator 4
        wait_frames 120
        fm0     0x6C, 0x80              | operator 4 takes the tremolo
        fm0     0xB4, 0xF0              | tremolo depth 3, no vibrato
        wait_frames 120
        fm0     0x28, 0x00
        lea     WORK_RAM, a0
        move.l  #0x4C464F21, (a0)       | "LFO!"
idle:   bra.s   idle

        sound_subroutines
default_handler:
        rte
rom_end:
