| PSG from the Z80: the 68000 loads a small Z80 program and lets it run. The
| Z80 writes the PSG at 0x7F11: tone channel 1 at period 0x1E1 (111052 / 482
| = 230 Hz) at full volume, then loops.
        .include "common.inc"
        cart_vectors
        cart_header "VELMORA PSG Z80"

        .text
start:  move.w  #0x2700, sr
        move.w  #0x100, Z80_BUSREQ      | take the Z80's bus
        move.w  #0x100, Z80_RESET
wait:   btst    #0, Z80_BUSREQ
        bne.s   wait
        lea     z80_code, a0
        lea     Z80_RAM, a1
        moveq   #z80_end - z80_code - 1, d0
copy:   move.b  (a0)+, (a1)+
        dbra    d0, copy
        move.w  #0, Z80_RESET           | reset, give the bus back, run
        move.w  #0, Z80_BUSREQ
        move.w  #0x100, Z80_RESET
idle:   bra.s   idle

z80_code:
        .byte   0x3E, 0xA1              | ld a, 0xA1: latch channel 1, low bits 1
        .byte   0x32, 0x11, 0x7F        | ld (0x7F11), a
        .byte   0x3E, 0x1E              | ld a, 0x1E: high bits, period 0x1E1
        .byte   0x32, 0x11, 0x7F
        .byte   0x3E, 0xB0              | ld a, 0xB0: channel 1 loudest
        .byte   0x32, 0x11, 0x7F
        .byte   0x18, 0xFE              | jr $
z80_end:
        .even

default_handler:
        rte
rom_end:
