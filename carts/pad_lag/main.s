| Pad lag cartridge: the answer to a button shows three frames after the
| frame that read it, as a game that takes its time would. Each vertical
| interrupt (at the start of the machine's frame) writes the oldest of three
| chosen colours to the backdrop (CRAM 0), moves the others up, then reads
| pad 1 and chooses the newest: green while A is held, else black. So A held
| from frame F shows in frame F + 3.
|   0xFF0000, 0xFF0002, 0xFF0004: the colours chosen, oldest first
|   0xFF0008: frames counted (long)
        .include "common.inc"
        cart_vectors default_handler, vint_handler
        cart_header "VELMORA PAD LAG"

        .text
start:  move.w  #0x2700, sr
        lea     VDP_CTRL, a2
        move.w  #0x8004, (a2)           | mode 1: no line interrupts
        move.w  #0x8164, (a2)           | mode 2: display on, frame interrupt on, mode 5
        move.w  #0x8700, (a2)           | backdrop: colour 0
        move.l  #0xC0000000, (a2)
        move.w  #0x0000, VDP_DATA       | starts black
        move.b  #0x40, IO_CTRL1         | bit 6 of the data port is an output
        move.b  #0x40, IO_DATA1
        clr.l   WORK_RAM
        clr.l   WORK_RAM+4
        clr.l   WORK_RAM+8
        move.w  #0x2500, sr
idle:   bra.s   idle

vint_handler:
        movem.l d0-d1/a0-a1, -(sp)
        lea     WORK_RAM, a0
        addq.l  #1, 8(a0)
        move.l  #0xC0000000, VDP_CTRL   | CRAM write at 0
        move.w  (a0), VDP_DATA          | chosen three interrupts ago
        move.l  2(a0), (a0)
        lea     IO_DATA1, a1
        move.b  #0x00, (a1)             | select low: 0 0 Start A 0 0 Down Up
        nop
        nop
        move.b  (a1), d0
        move.b  #0x40, (a1)
        moveq   #0, d1
        btst    #4, d0                  | A (0: held)
        bne.s   1f
        move.w  #0x00E0, d1             | green
1:      move.w  d1, 4(a0)
        movem.l (sp)+, d0-d1/a0-a1
        rte

default_handler:
        rte
rom_end:
