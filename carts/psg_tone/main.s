| PSG tone cartridge: the 68000 writes the PSG port at 0xC00011 once: tone
| channel 0 at period 0x0F0 (111052 / 241 = 460 Hz) at full volume, and the
| noise channel at full volume on shift rate 0 (20000 Hz, too high to play).
| Then it idles; the tone sounds for the rest of the run.
        .include "common.inc"
        cart_vectors
        cart_header "VELMORA PSG TONE"

        .text
start:  move.w  #0x2700, sr
        lea     PSG_PORT, a0
        move.b  #0x80, (a0)             | latch channel 0, low bits 0
        move.b  #0x0F, (a0)             | high bits 0x0F: period 0x0F0
        move.b  #0x90, (a0)             | channel 0 loudest
        move.b  #0xE1, (a0)             | noise rate 1, then 0: ends at 20000 Hz
        move.b  #0xE0, (a0)
        move.b  #0xF0, (a0)             | noise loudest
idle:   bra.s   idle

default_handler:
        rte
rom_end:
