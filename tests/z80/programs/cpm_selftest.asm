; A CP/M program for z80-cpm: runs a handful of instruction checks, prints
; '.' for each that holds and 'F' for each that does not, then a verdict,
; and ends with a jump to 0.
        org 0x100
bdos:   equ 5

start:  ld de, banner
        ld c, 9
        call bdos

        ld a, 0x19              ; BCD 19 + 28 = 47
        add a, 0x28
        daa
        cp 0x47
        call check

        ld hl, 0x1234           ; ADD HL,DE
        ld de, 0x4321
        add hl, de
        ld a, h
        cp 0x55
        call check

        ld hl, src              ; LDIR
        ld de, dst
        ld bc, 4
        ldir
        ld a, (dst+3)
        cp 'D'
        call check

        ld hl, 0x1000           ; SBC HL,DE with carry in
        ld de, 0x0001
        scf
        sbc hl, de
        ld a, l
        cp 0xFE
        call check

        ld ix, dst+2            ; (IX+d) with a negative displacement
        ld a, (ix-1)
        cp 'B'
        call check

        ld hl, dst              ; RLD
        ld a, 0x12
        rld
        cp 0x14
        call check

        ld b, 11                ; 13 * 11 by DJNZ
        xor a
mul:    add a, 13
        djnz mul
        cp 143
        call check

        ld hl, 0xBEEF           ; EX (SP),HL
        push hl
        ld hl, 0x1234
        ex (sp), hl
        pop de
        ld a, d
        cp 0x12
        call check

        ld a, 1                 ; NEG sets carry for a non-zero operand
        neg
        ld a, 0
        adc a, 0
        cp 1
        call check

        ld a, (failures)
        or a
        jr nz, bad
        ld de, passed
        jr verdict
bad:    ld de, failed
verdict: ld c, 9
        call bdos
        jp 0

; Z set: the check holds.
check:  ld e, '.'
        jr z, show
        ld hl, failures
        inc (hl)
        ld e, 'F'
show:   ld c, 2
        call bdos
        ret

banner: defm "Z80 self-test $"
passed: defm " ALL PASSED", 13, 10, "$"
failed: defm " FAILED", 13, 10, "$"
failures: defb 0
src:    defm "ABCD"
dst:    defs 4
