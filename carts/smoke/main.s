| Smoke cartridge: counts frames in work RAM from the vertical interrupt and
| keeps D0 busy, so a run shows that the machine starts and frames go round.
        .include "common.inc"
        cart_vectors vint=vint_handler
        cart_header "VELMORA SMOKE TEST"

        .text
start:  move.w  #0x2700, sr
        lea     WORK_RAM, a0
        clr.l   (a0)
        move.w  #0x8164, VDP_CTRL       | display on, vertical interrupt on
        move.w  #0x2000, sr             | interrupts on
loop:   addq.l  #1, d0
        bra.s   loop

vint_handler:
        addq.l  #1, WORK_RAM
        rte

default_handler:
        rte
rom_end:
