| PSG levels and noise: channel 1 plays period 254 (3579545 / 32 / 254 =
| 440.40 Hz) at each attenuation 0-14 for 12 frames, from frame 10; then
| from frame 200 the noise channel alone, 30 frames each: periodic noise at
| rates 0, 1, 2 and 3 (tone 3 at period 100, silent), then white noise at the
| same four rates. Frame 440 on: silence.
        .include "common.inc"
        .include "sound.inc"
        cart_vectors
        cart_header "VELMORA PSG LEVELS"

        .text
start:  move.w  #0x2700, sr
        psg     0x9F                    | all four channels off
        psg     0xBF
        psg     0xDF
        psg     0xFF
        wait_frames 10
        psg     0x8E                    | channel 1 period 254 = 0x0FE
        psg     0x0F
        moveq   #0, d6                  | attenuation 0-14
1:      move.b  d6, d0
        or.b    #0x90, d0
        move.b  d0, PSG_PORT
        wait_frames 12
        addq.b  #1, d6
        cmp.b   #15, d6
        bne.s   1b
        psg     0x9F                    | off at frame 190
        wait_frames 10
        psg     0xC4                    | tone 3 period 100, off: the clock of noise rate 3
        psg     0x06
        psg     0xF0                    | noise at full volume
        lea     noise_modes, a0
        moveq   #7, d6
2:      move.b  (a0)+, PSG_PORT
        wait_frames 30
        dbra    d6, 2b
        psg     0xFF
        lea     WORK_RAM, a0
        move.l  #0x50534721, (a0)       | "PSG!": the sequence has finished
idle:   bra.s   idle

noise_modes:
        .byte   0xE0, 0xE1, 0xE2, 0xE3  | periodic, rates 0-3
        .byte   0xE4, 0xE5, 0xE6, 0xE7  | white, rates 0-3
        .even

        sound_subroutines
default_handler:
        rte
rom_end:
