| FM voices: a script of FM register writes and frame waits for comparing
| the chip's envelopes, levels and instruments with other emulators.
| Channel 1 plays, both sides, waiting for the busy flag before every write.
|   frames    0- 380  envelopes of one sine (operator 4, algorithm 7, 440 Hz):
|                     attack rates, decays to sustain levels, second decays
|                     and release rates (table below)
|   frames  380- 500  total level 0, 8, .. 80 held 10 frames each
|   frames  500- 570  a quiet note: 110 Hz at total level 64 (48 dB down)
|   frames  570- 874  SSG-EG modes 8-15 in turn, 30 frames on, 8 off
|   frames  874-1354  eight four-operator instruments, algorithms 0-7, 45
|                     frames on, 15 off
| then silence ("VOIC" at the start of work RAM).
        .include "common.inc"
        .include "sound.inc"
        cart_vectors
        cart_header "VELMORA FM VOICES"

| Script entries: three bytes each.
        .macro  w reg, val                      | register set 1
        .byte   0, \reg, \val
        .endm
        .macro  frames n                        | wait n frames (1-255)
        .byte   0x80, 0, \n
        .endm
        .macro  op4 ar, d1r, d2r, slrr, tl=0, ssg=0
        w       0x4C, \tl
        w       0x5C, \ar
        w       0x6C, \d1r
        w       0x7C, \d2r
        w       0x8C, \slrr
        w       0x9C, \ssg
        .endm
        .macro  note on, off                    | operator 4 alone
        w       0x28, 0x80
        frames  \on
        w       0x28, 0x00
        frames  \off
        .endm
        .macro  op slot, dtmul, tl, ar, d1r, d2r, slrr
        w       0x30 + \slot, \dtmul
        w       0x40 + \slot, \tl
        w       0x50 + \slot, \ar
        w       0x60 + \slot, \d1r
        w       0x70 + \slot, \d2r
        w       0x80 + \slot, \slrr
        .endm
        .macro  pitch block, fnum
        w       0xA4, (\block << 3) + (\fnum >> 8)
        w       0xA0, \fnum & 0xFF
        .endm

        .text
start:  move.w  #0x2700, sr
        move.w  #0x0100, Z80_BUSREQ     | the FM ports are the Z80's: hold it
        move.w  #0x0100, Z80_RESET
1:      btst    #0, Z80_BUSREQ
        bne.s   1b
        lea     script, a0
next:   move.b  (a0)+, d0
        move.b  (a0)+, d1
        move.b  (a0)+, d2
        cmp.b   #0xFF, d0
        beq.s   done
        tst.b   d0
        bmi.s   wait
1:      btst    #7, FM_ADDR0            | busy: the chip is still taking the last write
        bne.s   1b
        move.b  d1, FM_ADDR0
        move.b  d2, FM_DATA0
        bra.s   next
wait:   moveq   #0, d7
        move.b  d2, d7
        bsr     wait_frames_sub
        bra.s   next
done:   lea     WORK_RAM, a0
        move.l  #0x564F4943, (a0)       | "VOIC"
idle:   bra.s   idle

        sound_subroutines
default_handler:
        rte

script:
        w       0x2B, 0x00              | DAC off
        w       0x22, 0x00              | LFO off
        w       0x27, 0x00
        w       0xB0, 0x07              | algorithm 7, no feedback
        w       0xB4, 0xC0              | both sides
        op      0x0, 0x01, 0x7F, 0x1F, 0, 0, 0x0F
        op      0x4, 0x01, 0x7F, 0x1F, 0, 0, 0x0F
        op      0x8, 0x01, 0x7F, 0x1F, 0, 0, 0x0F
        op      0xC, 0x01, 0x00, 0x1F, 0, 0, 0x0F
        pitch   4, 1083
        frames  10
| Envelopes: AR, D1R, D2R, SL/RR; frames on, off.
        op4     0x1F, 0x00, 0x00, 0x0F          | reference: full level at once
        note    20, 10
        op4     0x0C, 0x00, 0x00, 0x0F          | attack 12
        note    40, 10
        op4     0x12, 0x00, 0x00, 0x0F          | attack 18
        note    25, 10
        op4     0x1F, 0x0A, 0x04, 0x85          | decay 10 to SL 8, second decay 4, release 5
        note    70, 40
        op4     0x1F, 0x10, 0x00, 0xF8          | decay 16 to SL 15, release 8
        note    40, 25
        op4     0x1F, 0x00, 0x00, 0x03          | release 3
        note    15, 60
        frames  5
| Total level steps of 8 (6 dB), the note held.
        op4     0x1F, 0x00, 0x00, 0x0F, 0
        w       0x28, 0x80
        frames  10
        .irp    tl, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80
        w       0x4C, \tl
        frames  10
        .endr
        w       0x28, 0x00
        frames  10
| A quiet low note.
        pitch   2, 1083
        op4     0x1F, 0x00, 0x00, 0x0F, 64
        note    60, 10
        pitch   4, 1083
| SSG-EG modes 8-15, decay 20 to SL 15.
        .irp    mode, 8, 9, 10, 11, 12, 13, 14, 15
        op4     0x1F, 0x14, 0x00, 0xF8, 0, \mode
        note    30, 8
        .endr
        w       0x9C, 0x00
| Instruments: algorithm and feedback, then operators 1, 3, 2, 4 (slots
| 0, 4, 8, C): DT/MUL, TL, KS/AR, AM/D1R, D2R, SL/RR.
        w       0xB0, 0x30                      | algorithm 0, feedback 6
        op      0x0, 0x71, 0x23, 0x1F, 0x05, 0x02, 0x27
        op      0x4, 0x0D, 0x2D, 0x1F, 0x08, 0x02, 0x27
        op      0x8, 0x33, 0x26, 0x1F, 0x05, 0x02, 0x27
        op      0xC, 0x01, 0x04, 0x1F, 0x07, 0x02, 0x17
        pitch   4, 644
        w       0x28, 0xF0
        frames  45
        w       0x28, 0x00
        frames  15
        w       0xB0, 0x29                      | algorithm 1, feedback 5
        op      0x0, 0x02, 0x1E, 0x1C, 0x0A, 0x03, 0x36
        op      0x4, 0x01, 0x24, 0x1A, 0x08, 0x03, 0x36
        op      0x8, 0x04, 0x20, 0x1F, 0x06, 0x02, 0x26
        op      0xC, 0x01, 0x06, 0x14, 0x04, 0x01, 0x16
        pitch   3, 811
        w       0x28, 0xF0
        frames  45
        w       0x28, 0x00
        frames  15
        w       0xB0, 0x3A                      | algorithm 2, feedback 7
        op      0x0, 0x01, 0x28, 0x1F, 0x0C, 0x04, 0x47
        op      0x4, 0x03, 0x22, 0x1F, 0x08, 0x03, 0x37
        op      0x8, 0x07, 0x30, 0x1F, 0x0A, 0x03, 0x37
        op      0xC, 0x01, 0x05, 0x1F, 0x03, 0x02, 0x18
        pitch   3, 644
        w       0x28, 0xF0
        frames  45
        w       0x28, 0x00
        frames  15
        w       0xB0, 0x1B                      | algorithm 3, feedback 3
        op      0x0, 0x05, 0x1A, 0x1F, 0x0E, 0x05, 0x57
        op      0x4, 0x01, 0x26, 0x1F, 0x06, 0x02, 0x37
        op      0x8, 0x02, 0x2A, 0x1F, 0x09, 0x03, 0x47
        op      0xC, 0x01, 0x03, 0x1F, 0x05, 0x02, 0x27
        pitch   4, 1083
        w       0x28, 0xF0
        frames  45
        w       0x28, 0x00
        frames  15
        w       0xB0, 0x34                      | algorithm 4, feedback 6
        op      0x0, 0x01, 0x1C, 0x1F, 0x04, 0x02, 0x27
        op      0x4, 0x01, 0x1E, 0x1F, 0x04, 0x02, 0x27
        op      0x8, 0x02, 0x0A, 0x1F, 0x02, 0x01, 0x17
        op      0xC, 0x01, 0x0A, 0x1F, 0x02, 0x01, 0x17
        pitch   4, 811
        w       0x28, 0xF0
        frames  45
        w       0x28, 0x00
        frames  15
        w       0xB0, 0x25                      | algorithm 5, feedback 4
        op      0x0, 0x01, 0x20, 0x1F, 0x06, 0x02, 0x27
        op      0x4, 0x02, 0x0C, 0x1F, 0x03, 0x01, 0x17
        op      0x8, 0x01, 0x0C, 0x1F, 0x03, 0x01, 0x17
        op      0xC, 0x04, 0x10, 0x1F, 0x03, 0x01, 0x17
        pitch   3, 1083
        w       0x28, 0xF0
        frames  45
        w       0x28, 0x00
        frames  15
        w       0xB0, 0x3E                      | algorithm 6, feedback 7
        op      0x0, 0x01, 0x24, 0x1F, 0x08, 0x02, 0x27
        op      0x4, 0x03, 0x10, 0x1F, 0x05, 0x02, 0x27
        op      0x8, 0x01, 0x0C, 0x1F, 0x05, 0x02, 0x27
        op      0xC, 0x02, 0x10, 0x1F, 0x05, 0x02, 0x27
        pitch   4, 644
        w       0x28, 0xF0
        frames  45
        w       0x28, 0x00
        frames  15
        w       0xB0, 0x07                      | algorithm 7, no feedback
        op      0x0, 0x01, 0x14, 0x1F, 0x02, 0x01, 0x17
        op      0x4, 0x02, 0x18, 0x1F, 0x02, 0x01, 0x17
        op      0x8, 0x04, 0x1C, 0x1F, 0x02, 0x01, 0x17
        op      0xC, 0x08, 0x20, 0x1F, 0x02, 0x01, 0x17
        pitch   4, 644
        w       0x28, 0xF0
        frames  45
        w       0x28, 0x00
        frames  15
        .byte   0xFF, 0, 0
        .even
rom_end:
