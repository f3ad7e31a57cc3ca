; A Z80 program run end to end through the scheduler: block copy, loops,
; calls, index addressing, a port read, the bank window into 68000 work RAM,
; and a mode 1 interrupt handler counting frames. Results land in Z80 RAM
; at 0x1000-0x1206 and in work RAM at 0xFF8010.
        org 0
        jp main

        defs 0x38 - $
irq:    push af
        ld a, (0x1106)
        inc a
        ld (0x1106), a
        pop af
        ei
        reti

main:   ld sp, 0x2000
        ld hl, message
        ld de, 0x1000
        ld bc, message_end - message
        ldir

        xor a
        ld b, 10
sum:    add a, b
        djnz sum
        ld (0x1100), a

        ld hl, 0x1234
        call double
        ld (0x1102), hl

        ld ix, 0x1200
        ld (ix+5), 0x99
        inc (ix+5)
        ld iy, 0x1210
        ld a, (iy-16+5)
        ld (0x1207), a

        ld a, 0xAA
        in a, (0x55)
        ld (0x1104), a

        ld hl, 0x6000
        ld b, 9
bank:   ld (hl), 1
        djnz bank
        ld a, 0x5A
        ld (0x8010), a

        im 1
        ei
idle:   halt
        jr idle

double: push bc
        add hl, hl
        pop bc
        ret

message: defm "VELMORA"
message_end:
