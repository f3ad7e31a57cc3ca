| Battery RAM the header does not declare: 8 KB on the odd bytes from
| 0x200001, known from the table of cartridges by the product code and
| checksum. Each boot checks the RAM's signature "TABL" (RAM bytes 0-3),
| starts the count at 0 when it is missing, adds one and writes it back
| (RAM bytes 4-5), and writes the last RAM byte (0x203FFF) as well.
|   0xFF0000: word, the count written
|   0xFF0002: word, the count read back from the RAM
|   0xFF0004: byte, the last RAM byte read back (0xC3)
        .include "common.inc"
        .equ SRAM,      0x200001
        .equ SIGNATURE, 0x5441424C      | "TABL"

        cart_vectors
        cart_header "VELMORA SRAM TABLE", 0, 0, 0, "GM VLRAMTBL-00", 0x5EED

        .text
start:  move.w  #0x2700, sr
        lea     SRAM, a0
        movep.l 0(a0), d0
        cmpi.l  #SIGNATURE, d0
        beq.s   1f
        move.l  #SIGNATURE, d0
        movep.l d0, 0(a0)
        moveq   #0, d0
        movep.w d0, 8(a0)
1:      movep.w 8(a0), d0
        addq.w  #1, d0
        movep.w d0, 8(a0)
        move.w  d0, WORK_RAM
        movep.w 8(a0), d1
        move.w  d1, WORK_RAM + 2
        move.b  #0xC3, 0x203FFF
        move.b  0x203FFF, WORK_RAM + 4
        move.w  #0x8144, VDP_CTRL       | display on
2:      bra.s   2b

default_handler:
        rte

        .balign 2
rom_end:
