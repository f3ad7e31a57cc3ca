| Bank mapper: a 6 MB image of twelve 512 KB banks. Each bank carries at
| offset 0x7FF00 the signature "BANK" and its number, and at 0x7FF10 a
| routine that returns its number in d0. The program, in bank 0, puts every
| bank into each of slots 1-7 in turn through the registers at 0xA130F3-
| 0xA130FF, checks the signature through the slot and calls the routine
| there, so code at one address runs from bank after bank.
|   0xFF0000: word, checks passed (signature and routine: 7 x 12 x 2 = 168)
|   0xFF0002: word, checks failed
|   0xFF0004: word, 0x600D once done
|   0xFF0006: word, the signature slot 0 shows (bank 0's number)
|   0xFF0010: 8 longs, one per slot: bit n set when bank n passed there
        .include "common.inc"
        .equ BANKS,     12
        .equ BANK_SIZE, 0x80000
        .equ SIG_AT,    0x7FF00
        .equ CODE_AT,   0x7FF10
        .equ PASSED,    WORK_RAM
        .equ FAILED,    WORK_RAM + 2
        .equ DONE,      WORK_RAM + 4
        .equ SLOT0,     WORK_RAM + 6
        .equ MASKS,     WORK_RAM + 0x10

        cart_vectors
        cart_header "VELMORA BANK PAGES"

        .text
start:  move.w  #0x2700, sr
        lea     WORK_RAM, a0
        moveq   #0, d0
        moveq   #15, d1
1:      move.l  d0, (a0)+               | clear the results
        dbra    d1, 1b
        move.w  SIG_AT + 4, SLOT0

        moveq   #1, d4                  | slot
slot_loop:
        move.l  d4, d0
        add.l   d0, d0
        movea.l #0xA130F1, a2
        adda.l  d0, a2                  | a2: the slot's register
        move.l  d4, d0
        moveq   #19, d1
        lsl.l   d1, d0
        addi.l  #SIG_AT, d0
        movea.l d0, a3                  | a3: the slot's signature
        moveq   #0, d5                  | bank
bank_loop:
        move.b  d5, (a2)
        movea.l a3, a0
        cmpi.l  #0x42414E4B, (a0)+      | "BANK"
        bne.s   2f
        cmp.w   (a0), d5
        bne.s   2f
        addq.w  #1, PASSED
        moveq   #-1, d0
        jsr     CODE_AT - SIG_AT(a3)                    | returns the bank's number
        cmp.w   d0, d5
        bne.s   3f
        addq.w  #1, PASSED
        move.l  d4, d0
        lsl.l   #2, d0
        lea     MASKS, a0
        move.l  (a0, d0.l), d1
        bset    d5, d1
        move.l  d1, (a0, d0.l)
        bra.s   4f
2:      addq.w  #1, FAILED              | the signature: the routine is not tried
3:      addq.w  #1, FAILED
4:      addq.w  #1, d5
        cmpi.w  #BANKS, d5
        blo.s   bank_loop
        move.b  d4, (a2)                | the slot's own bank back
        addq.w  #1, d4
        cmpi.w  #8, d4
        blo.s   slot_loop
        move.w  #0x600D, DONE
        move.w  #0x8144, VDP_CTRL       | display on
5:      bra.s   5b

default_handler:
        rte

| Every bank's signature and routine, at the same offsets (.org counts from
| the start of .text, which follows the vectors and the header).
        .equ    TEXT_START, 0x200
        .set    bank, 0
        .rept   BANKS
        .org    bank * BANK_SIZE + SIG_AT - TEXT_START
        .ascii  "BANK"
        .word   bank
        .org    bank * BANK_SIZE + CODE_AT - TEXT_START
        moveq   #bank, d0
        rts
        .set    bank, bank + 1
        .endr
        .org    BANKS * BANK_SIZE - TEXT_START - 2
        .word   0
rom_end:
