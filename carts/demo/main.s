| Velmora demo cartridge: the title screen, then a scene that shows the
| machine off. Plane B scrolls line by line (sky, mountains, hills and a lake
| that speeds up towards the viewer), plane A carries crystal pillars bobbing
| with the two-cell column scroll, the window plane is a status bar (frames
| per second counted from vertical interrupts, buttons held), 64 orbs and a
| ship move with the pad, some in front of the pillars and some behind, and
| from line 176 down shadow/highlight is switched on by the horizontal
| interrupt. The Z80 plays the music (sound.z80); the 68000 plays the PSG
| effects.
|
| Frame: the vertical interrupt counts and raises a flag; the main loop then
| uploads the buffers prepared during the previous frame (scroll tables,
| sprites, status bar), reads the pad and prepares the next frame.
        .include "common.inc"
        .include "assets.inc"
        cart_vectors hint=hint_handler, vint=vint_handler
        cart_header "VELMORA DEMO"

        .equ VRAM_PLANE_A, 0xC000
        .equ VRAM_WINDOW,  0xD000
        .equ VRAM_PLANE_B, 0xE000
        .equ VRAM_SPRITES, 0xF000
        .equ VRAM_HSCROLL, 0xF400
        .equ SH_FIRST_LINE, 176         | shadow/highlight from this line down
        .equ PRESS_ROW, 19              | window row of "PRESS START" on the title
        .equ LINES, 224
        .equ PLANE_A_SPEED, 0x130       | 8.8 pixels per frame
        .equ GLINT_SPEED, 0x180

| Pad bits (held, pressed): as laid out by read_pad.
        .equ PAD_UP, 0
        .equ PAD_DOWN, 1
        .equ PAD_LEFT, 2
        .equ PAD_RIGHT, 3
        .equ PAD_B, 4
        .equ PAD_C, 5
        .equ PAD_A, 6
        .equ PAD_START, 7

| Control-port commands for writes at an address.
        .macro vram_write addr
        move.l  #(0x40000000 + (((\addr) & 0x3FFF) << 16) + ((\addr) >> 14)), VDP_CTRL
        .endm
        .macro cram_write addr
        move.l  #(0xC0000000 + ((\addr) << 16)), VDP_CTRL
        .endm
        .macro vsram_write addr
        move.l  #(0x40000010 + ((\addr) << 16)), VDP_CTRL
        .endm
        .macro set_reg reg, value
        move.w  #(0x8000 + ((\reg) << 8) + (\value)), VDP_CTRL
        .endm

        .bss
frame_flag:     .space 2
fps_timer:      .space 2                | vertical interrupts this second
fps_frames:     .space 2                | frames finished this second
fps_value:      .space 2
mode:           .space 2                | 0 title, 1 scene
pad_held:       .space 2
pad_pressed:    .space 2
time:           .space 2                | vertical interrupts while not paused
paused:         .space 2
player_x:       .space 2                | ship's top-left, screen pixels
player_y:       .space 2
form_x:         .space 2                | centre of the orb formation
form_y:         .space 2
amp:            .space 2                | orb wave amplitude, 1/256 pixel units of sine
amp_target:     .space 2
spread:         .space 2                | formation spacing, 256 = normal
prio_swap:      .space 2
sfx_ptr:        .space 16               | per PSG channel: current effect step, 0 idle
hscroll_buf:    .space LINES * 4
vscroll_buf:    .space 20 * 4
sprite_buf:     .space SPRITE_COUNT * 8
bar_buf:        .space 40 * 2
        .text

start:  move.w  #0x2700, sr
        move.b  IO_VERSION, d0          | consoles with a version number lock
        andi.b  #0x0F, d0               | the VDP until "SEGA" is written
        beq.s   1f
        move.l  #0x53454741, 0xA14000
1:      tst.w   VDP_CTRL                | clears a half-written command
        lea     vdp_init_regs, a0
        moveq   #18, d0
1:      move.w  (a0)+, VDP_CTRL
        dbra    d0, 1b

        | Clear work RAM below the stack.
        lea     WORK_RAM, a0
        move.w  #(0xFE00 / 4) - 1, d0
1:      clr.l   (a0)+
        dbra    d0, 1b

        | Clear VRAM, CRAM and VSRAM (moves, not CLR: CLR reads the port first).
        moveq   #0, d1
        vram_write 0
        lea     VDP_DATA, a1
        move.w  #(0x10000 / 4) - 1, d0
1:      move.l  d1, (a1)
        dbra    d0, 1b
        cram_write 0
        moveq   #31, d0
1:      move.l  d1, (a1)
        dbra    d0, 1b
        vsram_write 0
        moveq   #19, d0
1:      move.l  d1, (a1)
        dbra    d0, 1b

        bsr     psg_silence
        bsr     load_z80

        | Tiles, palettes and the planes of the title screen.
        lea     VDP_DATA, a1
        vram_write 0
        lea     tiles, a0
        move.w  #(TILES_BYTES / 4) - 1, d0
1:      move.l  (a0)+, (a1)
        dbra    d0, 1b
        cram_write 0
        lea     palettes, a0
        moveq   #31, d0
1:      move.l  (a0)+, (a1)
        dbra    d0, 1b
        vram_write VRAM_PLANE_B
        lea     plane_b, a0
        bsr     copy_plane
        vram_write VRAM_PLANE_A
        lea     plane_a_title, a0
        bsr     copy_plane
        vram_write VRAM_WINDOW          | title text, and the status bar's rows
        lea     window_map, a0
        bsr     copy_plane

        | Pad 1: TH as output.
        move.b  #0x40, IO_CTRL1
        move.b  #0x40, IO_DATA1

        move.w  #144, player_x
        move.w  #112, player_y
        move.w  #160, form_x
        move.w  #112, form_y
        move.w  #256, spread
        move.w  #6 * 256, amp
        move.w  #6 * 256, amp_target
        bsr     prepare_frame
        set_reg 1, 0x74                 | display, vertical interrupt, mode 5
        move.w  #0x2000, sr

main_loop:
        tst.w   frame_flag
        beq.s   main_loop
        clr.w   frame_flag
        bsr     upload_frame
        bsr     read_pad
        bsr     run_effects
        tst.w   mode
        bne.s   1f
        btst    #PAD_START, pad_pressed+1
        beq.s   2f
        bsr     enter_scene
        bra.s   2f
1:      bsr     scene_input
2:      bsr     prepare_frame
        addq.w  #1, fps_frames
        bra.s   main_loop

| ---------------------------------------------------------------------------
| Interrupts.

vint_handler:
        tst.w   paused
        bne.s   2f
        addq.w  #1, time
2:
        move.w  #1, frame_flag
        addq.w  #1, fps_timer
        cmpi.w  #60, fps_timer
        blo.s   1f
        move.w  fps_frames, fps_value
        clr.w   fps_frames
        clr.w   fps_timer
1:      rte

| Line SH_FIRST_LINE: shadow/highlight on for the rest of the frame; the
| main loop switches it off again during vertical blanking.
hint_handler:
        move.w  #0x8C89, VDP_CTRL
        rte

default_handler:
        rte

| ---------------------------------------------------------------------------
| Start-up helpers.

| 64 x 32 name table words from (a0) to the data port.
copy_plane:
        lea     VDP_DATA, a1
        move.w  #(64 * 32 / 2) - 1, d0
1:      move.l  (a0)+, (a1)
        dbra    d0, 1b
        rts

| Loads the sound driver into Z80 RAM and starts it at 0.
load_z80:
        z80_load z80_driver, z80_driver_end
        rts

psg_silence:
        move.b  #0x9F, PSG_PORT
        move.b  #0xBF, PSG_PORT
        move.b  #0xDF, PSG_PORT
        move.b  #0xFF, PSG_PORT
        rts

| Title to scene, during vertical blanking: display off while plane A and
| the window are rewritten.
enter_scene:
        set_reg 1, 0x34
        vram_write VRAM_PLANE_A
        lea     plane_a_demo, a0
        bsr     copy_plane
        set_reg 18, 0x02                | window: the status bar's two rows
        move.w  #1, mode
        moveq   #2, d0                  | the chime on PSG channel 2
        lea     sfx_start, a0
        bsr     start_effect
        set_reg 1, 0x74
        clr.w   frame_flag              | the next upload waits for the next blanking
        rts

| ---------------------------------------------------------------------------
| Vertical blanking: everything prepared goes to the VDP. The horizontal
| interrupt's register write would end the data port's command, so it waits
| while the upload runs (the upload is late only after a heavy frame).

upload_frame:
        move.w  sr, -(sp)
        move.w  #0x2500, sr
        bsr.s   upload_all
        move.w  (sp)+, sr
        rts
upload_all:
        move.w  #0x8C81, VDP_CTRL       | shadow/highlight off for the top
        lea     VDP_DATA, a1
        vram_write VRAM_HSCROLL
        lea     hscroll_buf, a0
        move.w  #LINES - 1, d0
1:      move.l  (a0)+, (a1)
        dbra    d0, 1b
        vsram_write 0
        lea     vscroll_buf, a0
        moveq   #19, d0
1:      move.l  (a0)+, (a1)
        dbra    d0, 1b
        vram_write VRAM_SPRITES
        lea     sprite_buf, a0
        move.w  #(SPRITE_COUNT * 2) - 1, d0
1:      move.l  (a0)+, (a1)
        dbra    d0, 1b
        tst.w   mode
        beq.s   2f
        vram_write (VRAM_WINDOW+128)    | status bar, row 1: the buttons
        lea     bar_buf, a0
        moveq   #19, d0
1:      move.l  (a0)+, (a1)
        dbra    d0, 1b
        vram_write (VRAM_WINDOW+FPS_COLUMN*2)
        move.w  fps_value, d0
        ext.l   d0
        divu.w  #10, d0
        move.w  d0, d1
        addi.w  #0x8000 + 0x4000 + 64 + '0', d1
        move.w  d1, (a1)
        swap    d0
        addi.w  #0x8000 + 0x4000 + 64 + '0', d0
        move.w  d0, (a1)
        rts
        | Title: "PRESS START" blinks, half a second on, half off.
2:      vram_write (VRAM_WINDOW+PRESS_ROW*128)
        lea     window_map + PRESS_ROW * 128, a0
        moveq   #0, d1
        moveq   #19, d0
        btst    #5, time+1
        bne.s   1f
3:      move.l  (a0)+, (a1)
        dbra    d0, 3b
        rts
1:      move.l  d1, (a1)
        dbra    d0, 1b
        rts

| ---------------------------------------------------------------------------
| Pad 1, three-button protocol. pad_held bits: 0 up, 1 down, 2 left,
| 3 right, 4 B, 5 C, 6 A, 7 Start; pad_pressed: held now and not before.

read_pad:
        move.b  #0x40, IO_DATA1
        nop
        nop
        move.b  IO_DATA1, d0            | 0 1 C B R L D U, low when held
        move.b  #0x00, IO_DATA1
        nop
        nop
        move.b  IO_DATA1, d1            | 0 0 St A 0 0 D U
        move.b  #0x40, IO_DATA1
        andi.b  #0x3F, d0
        andi.b  #0x30, d1
        lsl.b   #2, d1
        or.b    d1, d0
        not.b   d0
        move.b  pad_held+1, d1
        not.b   d1
        and.b   d0, d1
        move.b  d1, pad_pressed+1
        move.b  d0, pad_held+1
        rts

| ---------------------------------------------------------------------------
| The scene's controls: arrows move the ship, A swaps which orbs pass in
| front of the pillars, B calms or stirs the orbs, C scatters them, Start
| pauses the scenery. Every button has its PSG effect.

scene_input:
        move.b  pad_held+1, d0
        move.w  player_x, d1
        move.w  player_y, d2
        btst    #PAD_LEFT, d0
        beq.s   1f
        subq.w  #2, d1
1:      btst    #PAD_RIGHT, d0
        beq.s   1f
        addq.w  #2, d1
1:      btst    #PAD_UP, d0
        beq.s   1f
        subq.w  #2, d2
1:      btst    #PAD_DOWN, d0
        beq.s   1f
        addq.w  #2, d2
1:      move.w  #0, d3
        move.w  #288, d4
        bsr     clamp
        move.w  d1, player_x
        move.w  d2, d1
        move.w  #16, d3
        move.w  #192, d4
        bsr     clamp
        move.w  d1, player_y

        move.b  pad_pressed+1, d0
        btst    #PAD_A, d0
        beq.s   1f
        eori.w  #1, prio_swap
        movem.l d0, -(sp)
        moveq   #0, d0
        lea     sfx_a, a0
        bsr     start_effect
        movem.l (sp)+, d0
1:      btst    #PAD_B, d0
        beq.s   1f
        move.w  #20 * 256, d1
        cmpi.w  #6 * 256, amp_target
        beq.s   2f
        move.w  #6 * 256, d1
2:      move.w  d1, amp_target
        movem.l d0, -(sp)
        moveq   #1, d0
        lea     sfx_b, a0
        bsr     start_effect
        movem.l (sp)+, d0
1:      btst    #PAD_C, d0
        beq.s   1f
        move.w  #448, spread
        movem.l d0, -(sp)
        moveq   #3, d0
        lea     sfx_c, a0
        bsr     start_effect
        movem.l (sp)+, d0
1:      btst    #PAD_START, d0
        beq.s   1f
        eori.w  #1, paused
        moveq   #2, d0
        lea     sfx_start, a0
        bsr     start_effect
1:      rts

| d1 = d1 clamped to d3..d4.
clamp:  cmp.w   d3, d1
        bge.s   1f
        move.w  d3, d1
1:      cmp.w   d4, d1
        ble.s   2f
        move.w  d4, d1
2:      rts

| ---------------------------------------------------------------------------
| PSG effects: a list per effect of (tone period or noise byte, attenuation)
| word pairs, one pair per frame, ended by a negative period.

| d0 = channel 0-3, a0 = effect.
start_effect:
        add.w   d0, d0
        add.w   d0, d0
        lea     sfx_ptr, a1
        move.l  a0, 0(a1, d0.w)
        rts

run_effects:
        lea     sfx_ptr, a2
        moveq   #0, d2                  | channel
1:      move.l  (a2), d0
        beq.s   4f
        movea.l d0, a0
        move.w  (a0)+, d0               | period
        bmi.s   3f
        move.w  (a0)+, d1               | attenuation
        move.l  a0, (a2)
        move.w  d2, d3
        lsl.w   #5, d3                  | channel bits 5-6
        cmpi.w  #3, d2
        beq.s   2f
        move.w  d0, d4
        andi.w  #0x0F, d4
        or.w    d3, d4
        ori.w   #0x80, d4
        move.b  d4, PSG_PORT
        lsr.w   #4, d0
        andi.w  #0x3F, d0
        move.b  d0, PSG_PORT
        bra.s   5f
2:      move.b  d0, PSG_PORT            | noise control byte
5:      andi.w  #0x0F, d1
        or.w    d3, d1
        ori.w   #0x90, d1
        move.b  d1, PSG_PORT
        bra.s   4f
3:      clr.l   (a2)                    | done: silence the channel
        move.w  d2, d3
        lsl.w   #5, d3
        ori.w   #0x9F, d3
        move.b  d3, PSG_PORT
4:      addq.l  #4, a2
        addq.w  #1, d2
        cmpi.w  #4, d2
        bne.s   1b
        rts

| ---------------------------------------------------------------------------
| The next frame's scroll tables, sprites and status bar.

prepare_frame:
        lea     sine, a3
        move.w  time, d6                | d6: the clock for this frame

        | Scroll positions are speed x clock (8.8 pixels per frame), so they
        | depend on the vertical interrupts only. Every speed is even in
        | 1/256 pixel units: the 512-pixel planes wrap seamlessly with the
        | clock.
        lea     line_speed, a1
        lea     hscroll_buf, a2
        moveq   #0, d5                  | title: the logo stays put
        tst.w   mode
        beq.s   1f
        move.w  #PLANE_A_SPEED, d5      | scene: plane A drifts left
        mulu.w  d6, d5
        lsr.l   #8, d5
        neg.w   d5
1:      swap    d5
        | Plane B, per line: each band at its own speed.
        move.w  #SH_FIRST_LINE - 1, d7
2:      move.w  (a1)+, d0
        mulu.w  d6, d0
        lsr.l   #8, d0
        neg.w   d0
        move.w  d0, d5
        move.l  d5, (a2)+
        dbra    d7, 2b
        | The lake, with a ripple that runs down the lines.
        move.w  #LINES - SH_FIRST_LINE - 1, d7
        move.w  #SH_FIRST_LINE * 8, d4
2:      move.w  (a1)+, d0
        mulu.w  d6, d0
        lsr.l   #8, d0
        neg.w   d0
        move.w  d6, d1
        lsl.w   #2, d1
        add.w   d4, d1
        andi.w  #0xFF, d1
        add.w   d1, d1
        move.w  0(a3, d1.w), d1
        asr.w   #6, d1                  | +-4 pixels
        add.w   d1, d0
        move.w  d0, d5
        move.l  d5, (a2)+
        addi.w  #8, d4
        dbra    d7, 2b

        | Plane A's columns bob: the logo waves on the title, the pillars
        | swell gently in the scene.
1:      lea     vscroll_buf, a2
        moveq   #0, d4                  | column pair
        moveq   #19, d7
2:      tst.w   mode
        bne.s   3f
        move.w  d6, d1                  | title: the logo waves
        add.w   d1, d1
        move.w  d4, d2
        lsl.w   #3, d2
        add.w   d2, d1
        andi.w  #0xFF, d1
        add.w   d1, d1
        move.w  0(a3, d1.w), d1
        asr.w   #5, d1                  | +-8 pixels
        bra.s   4f
3:      move.w  d6, d1                  | scene: a slow swell
        add.w   d1, d1
        move.w  d4, d2
        lsl.w   #3, d2
        add.w   d2, d1
        andi.w  #0xFF, d1
        add.w   d1, d1
        move.w  0(a3, d1.w), d1
        asr.w   #6, d1                  | +-4 pixels
4:      swap    d1
        clr.w   d1                      | plane B: no vertical scroll
        move.l  d1, (a2)+
        addq.w  #1, d4
        dbra    d7, 2b

        tst.w   mode
        bne.s   1f
        | Title: one sprite, off screen, ends the list.
        lea     sprite_buf, a2
        clr.l   (a2)+
        clr.l   (a2)+
        rts
1:      bsr     prepare_sprites
        bsr     prepare_bar
        rts

| The status bar's button row: each button name lit while held.
prepare_bar:
        lea     bar_init + 80, a0
        lea     bar_bits, a1
        lea     bar_buf, a2
        move.b  pad_held+1, d2
        moveq   #39, d7
1:      move.w  (a0)+, d0
        move.b  (a1)+, d1
        bmi.s   2f
        btst    d1, d2
        beq.s   2f
        andi.w  #0xDFFF, d0             | palette 3 to palette 2
2:      move.w  d0, (a2)+
        dbra    d7, 1b
        rts

| Sprite table: ship, its shadow and three glints on the lake (the palette 3
| operators), then the orbs in an 8 x 8 formation around the ship.
prepare_sprites:
        lea     sprite_buf, a2
        moveq   #1, d5                  | link to the next entry

        | Ship.
        move.w  player_y, d0
        addi.w  #128, d0
        move.w  d0, (a2)+
        move.w  #0x0F00, d0
        move.b  d5, d0
        move.w  d0, (a2)+
        addq.w  #1, d5
        move.w  #0x8000 + 0x6000 + TILE_SHIP, (a2)+
        move.w  player_x, d0
        addi.w  #128, d0
        move.w  d0, (a2)+

        | Shadow on the lake, under the ship.
        move.w  #128 + 212, (a2)+
        move.w  #0x0C00, d0
        move.b  d5, d0
        move.w  d0, (a2)+
        addq.w  #1, d5
        move.w  #0x8000 + 0x6000 + TILE_SHADOW, (a2)+
        move.w  player_x, d0
        addi.w  #128, d0
        move.w  d0, (a2)+

        | Glints drifting with the water.
        move.w  #GLINT_SPEED, d3
        mulu.w  d6, d3
        lsr.l   #8, d3
        lea     glint_rows, a0
        moveq   #2, d7
2:      move.w  (a0)+, d0
        move.w  d0, (a2)+
        move.w  #0x0400, d0
        move.b  d5, d0
        move.w  d0, (a2)+
        addq.w  #1, d5
        move.w  #0x8000 + 0x6000 + TILE_GLINT, (a2)+
        move.w  (a0)+, d0
        sub.w   d3, d0
        andi.w  #0x1FF, d0              | wraps across screen x -128 to 383
        move.w  d0, (a2)+
        dbra    d7, 2b

        | Formation: eases towards the ship, wide after C, waves by B.
        move.w  player_x, d0
        addi.w  #16, d0
        sub.w   form_x, d0
        asr.w   #3, d0
        add.w   form_x, d0
        move.w  d0, d1
        move.w  #88, d3
        move.w  #232, d4
        bsr     clamp
        move.w  d1, form_x
        move.w  player_y, d0
        addi.w  #16, d0
        sub.w   form_y, d0
        asr.w   #3, d0
        add.w   form_y, d0
        move.w  d0, d1
        move.w  #86, d3
        move.w  #138, d4
        bsr     clamp
        move.w  d1, form_y
        cmpi.w  #256, spread
        bls.s   1f
        subq.w  #4, spread
1:      move.w  amp_target, d0
        sub.w   amp, d0
        asr.w   #4, d0
        add.w   d0, amp

        moveq   #0, d4                  | row
row:    moveq   #0, d3                  | column
col:    | x = form_x - 8 + (2c - 7) * 7 * spread / 256 + sin(2t + 32r) * amp
        move.w  d3, d0
        add.w   d0, d0
        subq.w  #7, d0
        muls.w  #7, d0
        muls.w  spread, d0
        asr.l   #8, d0
        add.w   form_x, d0
        move.w  d6, d1
        add.w   d1, d1
        move.w  d4, d2
        lsl.w   #5, d2
        add.w   d2, d1
        andi.w  #0xFF, d1
        add.w   d1, d1
        move.w  0(a3, d1.w), d1
        muls.w  amp, d1
        swap    d1                      | sine 256 x amp 256: /65536
        add.w   d1, d0
        addi.w  #128 - 8, d0
        move.w  d0, a4
        | y = form_y - 8 + (2r - 7) * 10 * spread / 256 + sin(3t + 40c) * amp / 2
        move.w  d4, d0
        add.w   d0, d0
        subq.w  #7, d0
        muls.w  #10, d0
        muls.w  spread, d0
        asr.l   #8, d0
        add.w   form_y, d0
        move.w  d6, d1
        mulu.w  #3, d1
        move.w  d3, d2
        mulu.w  #40, d2
        add.w   d2, d1
        andi.w  #0xFF, d1
        add.w   d1, d1
        move.w  0(a3, d1.w), d1
        muls.w  amp, d1
        asr.l   #1, d1
        swap    d1
        add.w   d1, d0
        addi.w  #128 - 8, d0
        andi.w  #0x3FF, d0
        move.w  d0, (a2)+
        move.w  d0, d7                  | kept for the priority below
        | size 2 x 2, link (0 for the last orb)
        move.w  #0x0500, d0
        cmpi.w  #SPRITE_COUNT, d5
        beq.s   1f
        move.b  d5, d0
1:      move.w  d0, (a2)+
        addq.w  #1, d5
        | colour by (r + c) mod 3; priority by row parity, swapped by A;
        | an orb reaching into the status bar stays low, so it passes under
        | the bar (the window's cells are high priority)
        move.w  d4, d0
        add.w   d3, d0
        ext.l   d0
        divu.w  #3, d0
        swap    d0
        lsl.w   #2, d0
        addi.w  #0x4000 + TILE_ORB_CYAN, d0
        cmpi.w  #128 + 16, d7
        blo.s   1f
        move.w  d4, d1
        add.w   prio_swap, d1
        btst    #0, d1
        beq.s   1f
        ori.w   #0x8000, d0
1:      move.w  d0, (a2)+
        move.w  a4, d0
        andi.w  #0x1FF, d0
        move.w  d0, (a2)+
        addq.w  #1, d3
        cmpi.w  #8, d3
        bne     col
        addq.w  #1, d4
        cmpi.w  #8, d4
        bne     row
        rts

| ---------------------------------------------------------------------------
| Data.

        .align 2
vdp_init_regs:
        .word   0x8014                  | 0: horizontal interrupt on
        .word   0x8134                  | 1: display off, vertical interrupt on, mode 5
        .word   0x8200 + (VRAM_PLANE_A >> 10)
        .word   0x8300 + (VRAM_WINDOW >> 10)
        .word   0x8400 + (VRAM_PLANE_B >> 13)
        .word   0x8500 + (VRAM_SPRITES >> 9)
        .word   0x8600
        .word   0x8700                  | backdrop: palette 0, colour 0
        .word   0x8A00 + SH_FIRST_LINE - 1
        .word   0x8B07                  | 2-cell column and per-line scroll
        .word   0x8C81                  | 40 cells
        .word   0x8D00 + (VRAM_HSCROLL >> 10)
        .word   0x8E00
        .word   0x8F02                  | auto-increment 2
        .word   0x9001                  | planes 64 x 32 cells
        .word   0x9100                  | window: no columns
        .word   0x9280 + 14             | window: rows 14 and down (title text)
        .word   0x8800
        .word   0x8900

| y, x of the three glints (sprite coordinates, x before the drift).
glint_rows:
        .word   128 + 192, 40
        .word   128 + 204, 200
        .word   128 + 218, 330

| PSG effects.
sfx_a:  | a bright two-note ping on channel 0
        .word   127, 0, 127, 1, 127, 2, 95, 2, 95, 3, 95, 4, 95, 5, 95, 6
        .word   95, 7, 95, 8, 95, 9, 95, 10, 95, 11, 95, 12, -1
sfx_b:  | a rising sweep on channel 1
        .word   400, 2, 360, 2, 320, 2, 280, 3, 240, 3, 200, 4, 170, 5, 140, 6
        .word   120, 7, 100, 8, 85, 10, 70, 12, -1
sfx_c:  | a noise burst on channel 3 (noise control byte, attenuation)
        .word   0xE4, 0, 0xE4, 2, 0xE5, 4, 0xE5, 6, 0xE6, 8, 0xE6, 10, 0xE6, 12, -1
sfx_start: | a chime on channel 2
        .word   213, 1, 213, 2, 213, 3, 213, 4, 142, 1, 142, 2, 142, 3, 142, 4
        .word   142, 5, 142, 6, 142, 8, 142, 10, 142, 12, -1

        .align 2
sine:           .incbin "sine.bin"
line_speed:     .incbin "line_speed.bin"
palettes:       .incbin "palettes.bin"
plane_b:        .incbin "plane_b.bin"
plane_a_title:  .incbin "plane_a_title.bin"
plane_a_demo:   .incbin "plane_a_demo.bin"
bar_init:       .incbin "bar.bin"
bar_bits:       .incbin "bar_bits.bin"
window_map:     .incbin "window.bin"
        .align 2
tiles:          .incbin "tiles.bin"
z80_driver:     .incbin "sound.bin"
z80_driver_end:
        .balign 4                       | the section's own alignment
rom_end:
