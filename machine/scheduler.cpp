// The line scheduler: five events at fixed cycle offsets of every line, the
// 68000 run from one to the next, and the end-of-frame sequence after the
// last line. Event clocks come from the line grid, so late events never make
// the schedule drift; a check fires every event that is due, so a processor
// held for many lines (a DMA) finds the lines done.
#include "machine/scheduler.h"
#include "base/machine_state.h"
#include "base/report.h"
#include "m68000/cpu68k.h"
#include "z80/cpuz80.h"
#include "sound/sound.h"
#include "video/vdp.h"

namespace {
// When event k of `line` fires.
uint32_t event_time(int k, int line) {
    if (k == 4) return vdp_line_start(line + 1) - kLastEventLead;
    return vdp_line_start(line) + kEventOffset[k];
}

// Lines in a frame: one more in every other field of an interlaced picture
// (the field that shows ODD).
int frame_lines() {
    const bool pal = machine.model.pal != 0;
    if (!(vdp_state.vdp_regs[12] & 2)) return pal ? 313 : 262;
    return (pal ? 312 : 262) + (vdp_state.odd_frame & 1);
}

// The frame's sound and (when drawn at once) picture, the VDP's frame start,
// the clock references of the Z80 and the VDP, then the clocks and the
// counter. The front end shows and plays the frame after.
void end_of_frame() {
    if (whole_frame_render) vdp_render_frame(frame_buffer, kFrameWidth);
    sound_frame();
    // The new frame's clocks count from this event, which lies a little
    // before the new frame's line 0.
    const uint32_t now = event_time(4, frame_timing.lines_per_frame - 1);
    frame_timing.origin = frame_timing.origin +
                          static_cast<uint32_t>(frame_timing.lines_per_frame * frame_timing.master_per_line) -
                          now * kMasterPer68k;
    cpuz80_frame_restart(now);
    vdp_rebase(static_cast<int32_t>(now * kMasterPer68k));
    cpu68k_clocks -= now;
    frame_timing.line = 0;
    frame_timing_restart();
    vdp_frame_start();
    frame_timing.lines_per_frame = frame_lines();
    frame_timing.frame += 1;
}

void fire(int k, int line) {
    switch (k) {
    case 0:
        if (line == 0) frame_timing.visible_lines = vdp_active_lines();   // V30 takes effect from a frame's start
        break;
    case 1:
        vdp_latch_line_regs();
        break;
    case 2:
        if (line < frame_timing.visible_lines) vdp_render_line(line);
        break;
    case 3:
        // The Z80's interrupt line goes low with the vertical interrupt and
        // is held for one line.
        vdp_line_vertical_interrupt(line);
        if (line == frame_timing.visible_lines) cpuz80_interrupt_line(true);
        else if (line == frame_timing.visible_lines + 1) cpuz80_interrupt_line(false);
        break;
    default:
        vdp_line_counter(line);
        sound_line();   // this line's FM samples
        frame_timing.line += 1;
        if (frame_timing.line == frame_timing.lines_per_frame) end_of_frame();
        break;
    }
}

[[gnu::noinline]] void fire_due_events() {
    const uint32_t frame = frame_timing.frame;
    do {
        const int k = frame_timing.next_event;
        const int line = frame_timing.line;
        frame_timing.next_event = (k + 1) % 5;
        frame_timing.event_clock[k] = event_time(k, line + 1);
        cpuz80_sync();   // the Z80 catches up before every event's work
        fire(k, line);
    } while (frame_timing.frame == frame && cpu68k_clocks >= frame_timing.event_clock[frame_timing.next_event]);
}
}  // namespace

void frame_timing_restart() {
    for (int k = 0; k < 5; ++k) frame_timing.event_clock[k] = event_time(k, 0);
    frame_timing.next_event = 0;
}

void frame_timing_reset() {
    const bool pal = machine.model.pal != 0;
    frame_timing.lines_per_frame = pal ? 313 : 262;
    frame_timing.visible_lines = 224;
    frame_timing.master_clock = pal ? 53203424 : 53693100;
    frame_timing.cpu_clock = frame_timing.master_clock / 7;
    frame_timing.frames_per_second = pal ? 50 : 60;
    frame_timing.master_per_line = 3420;
    frame_timing.origin = 0;
    frame_timing_restart();
}

void scheduler_check() {
    if (cpu68k_clocks < frame_timing.event_clock[frame_timing.next_event]) return;
    fire_due_events();
}

void scheduler_run_frame() {
    const uint32_t frame = frame_timing.frame;
    while (frame_timing.frame == frame) {
        cpu68k_run(frame_timing.event_clock[frame_timing.next_event]);
        if (fatal_error_raised() || cpu68k_debug_stopped) return;
        scheduler_check();
    }
}
