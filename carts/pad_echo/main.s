| Pad echo cartridge: reads pad 1 through the three-button protocol over and
| over, keeps the two halves in work RAM and shows the held buttons as the
| backdrop colour, so a run driven by keys shows which buttons the program saw.
|   0xFF0000: the read with the select bit set   (0 1 C B Right Left Down Up, 0 = held)
|   0xFF0001: the read with the select bit clear (0 0 Start A 0 0 Down Up, 0 = held)
|   0xFF0002: the version register
|   backdrop: red while Right is held, green while A is held, blue while Start is held
        .include "common.inc"
        cart_vectors
        cart_header "VELMORA PAD ECHO"

        .text
start:  move.w  #0x2700, sr
        lea     WORK_RAM, a0
        lea     IO_DATA1, a1
        lea     VDP_CTRL, a2
        move.w  #0x8004, (a2)           | mode 1: no interrupts
        move.w  #0x8144, (a2)           | mode 2: display on, mode 5
        move.w  #0x8700, (a2)           | backdrop: colour 0
        move.b  #0x40, IO_CTRL1         | bit 6 of the data port is an output
        move.b  IO_VERSION, 2(a0)
loop:   move.b  #0x40, (a1)
        move.b  (a1), d0
        move.b  d0, (a0)
        move.b  #0x00, (a1)
        move.b  (a1), d2
        move.b  d2, 1(a0)
        moveq   #0, d1
        btst    #3, d0                  | Right
        bne.s   1f
        or.w    #0x000E, d1
1:      btst    #4, d2                  | A
        bne.s   2f
        or.w    #0x00E0, d1
2:      btst    #5, d2                  | Start
        bne.s   3f
        or.w    #0x0E00, d1
3:      move.l  #0xC0000000, (a2)       | CRAM write at 0
        move.w  d1, VDP_DATA
        bra.s   loop

default_handler:
        rte
rom_end:
