| Pad echo cartridge: reads pad 1 through the three-button protocol over and
| over and keeps the two halves in work RAM, so a run driven by a key script
| shows which buttons the program saw.
|   0xFF0000: the read with the select bit set   (0 1 C B Right Left Down Up, 0 = held)
|   0xFF0001: the read with the select bit clear (0 0 Start A 0 0 Down Up, 0 = held)
|   0xFF0002: the version register
        .include "common.inc"
        cart_vectors
        cart_header "VELMORA PAD ECHO"

        .text
start:  move.w  #0x2700, sr
        lea     WORK_RAM, a0
        lea     IO_DATA1, a1
        move.b  #0x40, IO_CTRL1         | bit 6 of the data port is an output
        move.b  IO_VERSION, 2(a0)
loop:   move.b  #0x40, (a1)
        move.b  (a1), (a0)
        move.b  #0x00, (a1)
        move.b  (a1), 1(a0)
        bra.s   loop

default_handler:
        rte
rom_end:
