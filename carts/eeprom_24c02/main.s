| Serial EEPROM boot counter: a 24C02 on the two-wire bus, driven from
| 0x200000 (bit 0 data, bit 1 clock) and read back at 0x200001 (bit 7 data).
| The header names no EEPROM: the cartridge is known by its product code
| and checksum. Each boot reads the 8 bytes at word address 0x30 (a random
| read), takes the count from them when they start "VELM", adds one, writes
| the 8 bytes back as one page, polls for the acknowledge that ends the
| write, and reads them again: a random read of 2 bytes, then a
| current-address (sequential) read of the other 6.
|   0xFF0000: word, the count written
|   0xFF0002: word, bytes the EEPROM did not acknowledge (0)
|   0xFF0004: word, polls until the device answered after the write
|   0xFF0006: word, 0x600D when the bytes read back are those written, else 0xBAD0
|   0xFF0008: the 8 bytes found at boot
|   0xFF0010: the 8 bytes written
|   0xFF0018: the 8 bytes read back
        .include "common.inc"
        .equ LINES,     0x200000        | bit 0 data out, bit 1 clock
        .equ DATA_IN,   0x200001        | bit 7 data in
        .equ WORD_AT,   0x30
        .equ COUNT,     WORK_RAM
        .equ NACKS,     WORK_RAM + 2
        .equ POLLS,     WORK_RAM + 4
        .equ VERDICT,   WORK_RAM + 6
        .equ FOUND,     WORK_RAM + 8
        .equ WRITTEN,   WORK_RAM + 0x10
        .equ READ_BACK, WORK_RAM + 0x18

        cart_vectors
        cart_header "VELMORA EEPROM 24C02", 0, 0, 0, "GM VLEEPROM-00", 0x5EED

        .text
start:  move.w  #0x2700, sr
        lea     LINES, a5
        lea     DATA_IN, a4
        moveq   #3, d7                  | both lines released
        move.b  d7, (a5)
        moveq   #0, d6                  | bytes not acknowledged
        lea     WORK_RAM, a0
        moveq   #15, d0
1:      clr.l   (a0)+
        dbra    d0, 1b

        | Random read of 8 bytes at WORD_AT.
        bsr     i2c_start
        move.b  #0xA0, d0               | device, write: the word address follows
        bsr     send
        moveq   #WORD_AT, d0
        bsr     send
        bsr     i2c_start               | again, now to read
        move.b  #0xA1, d0
        bsr     send
        lea     FOUND, a0
        moveq   #8, d4
        bsr     receive_bytes
        bsr     i2c_stop

        | The count: from the bytes found when they are ours, plus one.
        moveq   #0, d5
        cmpi.l  #0x56454C4D, FOUND      | "VELM"
        bne.s   2f
        move.w  FOUND + 4, d5
2:      addq.w  #1, d5
        move.w  d5, COUNT
        lea     WRITTEN, a0
        move.l  #0x56454C4D, (a0)
        move.w  d5, 4(a0)
        move.w  #0x5AA5, 6(a0)

        | Page write of the 8 bytes.
        bsr     i2c_start
        move.b  #0xA0, d0
        bsr     send
        moveq   #WORD_AT, d0
        bsr     send
        lea     WRITTEN, a0
        moveq   #7, d3
3:      move.b  (a0)+, d0
        bsr     send
        dbra    d3, 3b
        bsr     i2c_stop

        | Acknowledge polling: the device answers its address once the write is done.
        moveq   #0, d3
4:      addq.w  #1, d3
        bsr     i2c_start
        move.b  #0xA0, d0
        bsr     send_quiet
        move.w  d1, -(sp)
        bsr     i2c_stop
        move.w  (sp)+, d1
        beq.s   5f
        cmpi.w  #1000, d3
        blo.s   4b
5:      move.w  d3, POLLS

        | Read back: 2 bytes by random read, 6 by current-address read.
        bsr     i2c_start
        move.b  #0xA0, d0
        bsr     send
        moveq   #WORD_AT, d0
        bsr     send
        bsr     i2c_start
        move.b  #0xA1, d0
        bsr     send
        lea     READ_BACK, a0
        moveq   #2, d4
        bsr     receive_bytes
        bsr     i2c_stop
        bsr     i2c_start
        move.b  #0xA1, d0
        bsr     send
        moveq   #6, d4
        bsr     receive_bytes
        bsr     i2c_stop

        move.w  d6, NACKS
        move.w  #0x600D, VERDICT
        lea     WRITTEN, a0
        lea     READ_BACK, a1
        cmpm.l  (a0)+, (a1)+
        bne.s   6f
        cmpm.l  (a0)+, (a1)+
        beq.s   7f
6:      move.w  #0xBAD0, VERDICT
7:      move.w  #0x8144, VDP_CTRL       | display on
8:      bra.s   8b

| The lines: d7 holds the bits written to 0x200000 (bit 0 data, bit 1 clock).
data_high:
        bset    #0, d7
        move.b  d7, (a5)
        rts
data_low:
        bclr    #0, d7
        move.b  d7, (a5)
        rts
clock_high:
        bset    #1, d7
        move.b  d7, (a5)
        rts
clock_low:
        bclr    #1, d7
        move.b  d7, (a5)
        rts

| Start: the data line falls while the clock is high. Ends with the clock low.
i2c_start:
        bsr.s   data_high
        bsr.s   clock_high
        bsr.s   data_low
        bra.s   clock_low

| Stop: the data line rises while the clock is high.
i2c_stop:
        bsr.s   data_low
        bsr.s   clock_high
        bra.s   data_high

| send_quiet: d0 out, most significant bit first; d1 = 0 when acknowledged.
| send: the same, counting a missing acknowledge in d6. Uses d2.
send:   bsr.s   send_quiet
        add.w   d1, d6
        rts
send_quiet:
        moveq   #7, d2
1:      btst    d2, d0
        beq.s   2f
        bsr.s   data_high
        bra.s   3f
2:      bsr.s   data_low
3:      bsr.s   clock_high
        bsr.s   clock_low
        dbra    d2, 1b
        bsr.s   data_high               | released for the acknowledge
        bsr.s   clock_high
        moveq   #0, d1
        btst    #7, (a4)
        beq.s   4f
        moveq   #1, d1
4:      bra.s   clock_low

| receive_bytes: d4 bytes to (a0)+, each acknowledged but the last. Uses d0-d3.
receive_bytes:
        subq.w  #1, d4
1:      bsr.s   data_high               | released: the EEPROM drives it
        moveq   #0, d0
        moveq   #7, d2
2:      bsr.s   clock_high
        move.b  (a4), d3
        add.b   d3, d3                  | bit 7 into X
        addx.b  d0, d0
        bsr.s   clock_low
        dbra    d2, 2b
        move.b  d0, (a0)+
        tst.w   d4
        beq.s   3f
        bsr.s   data_low                | acknowledge: another byte
        bra.s   4f
3:      bsr.s   data_high               | none: the read ends
4:      bsr.s   clock_high
        bsr.s   clock_low
        dbra    d4, 1b
        bra     data_high

default_handler:
        rte

        .balign 2
rom_end:
