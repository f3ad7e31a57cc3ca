// The line scheduler: five events at fixed cycle offsets of every line,
// checked by the 68000 loop after every block, and the end-of-frame
// sequence after the last line. Event clocks come from the line grid, so late
// events never make the schedule drift.
#include "machine/scheduler.h"
#include "machine/machine.h"
#include "sound/sound.h"

namespace {
constexpr uint32_t kEventOffset[4] = {0, 36, 74, 112};   // event 4: 30 cycles before the next line
constexpr uint32_t kLastEventLead = 30;

// When event k of `line` fires.
uint32_t event_time(int k, int line) {
    if (k == 4) return frame_timing_line_start(frame_timing, line + 1) - kLastEventLead;
    return frame_timing_line_start(frame_timing, line) + kEventOffset[k];
}

// The frame's sound and (when drawn at once) picture, the Z80's frame
// interrupt, the VDP's frame start, the Z80's clock reference, then the
// clocks and the counter. The front end shows and plays the frame after.
void end_of_frame() {
    if (whole_frame_render) vdp_render_frame(frame_buffer, kFrameWidth);
    sound_frame();
    cpuz80_frame_interrupt();
    // The new frame's clocks count from this event, which lies a little
    // before the new frame's line 0.
    const uint32_t now = event_time(4, frame_timing.lines_per_frame - 1);
    frame_timing.origin = frame_timing.origin +
                          static_cast<uint32_t>(frame_timing.lines_per_frame * frame_timing.master_per_line) -
                          now * kMasterPer68k;
    cpuz80_frame_restart(now);
    cpu68k_clocks -= now;
    vdp_frame_start();
    frame_timing.frame += 1;
}

void event_start_of_line(int line) {
    vdp_state_t& v = vdp_state;
    v.hblank = 1;
    if (line == 0) {
        v.vblank = 0;
        v.hint_counter = -1;
        frame_timing.visible_lines = vdp_active_lines();   // V30 takes effect from a frame's start
    }
    if (v.line_regs[0] & 0x10) {
        int32_t old = v.hint_counter;
        v.hint_counter = old - 1;
        if (old == 0) {
            v.hint_counter = v.vdp_regs[10];
            if (line < frame_timing.visible_lines) cpu68k_interrupt(4);
        }
    }
}

void event_vertical_blank(int line) {
    vdp_state_t& v = vdp_state;
    if (line != frame_timing.visible_lines) return;
    v.vblank = 1;
    v.vint_pending = 1;
    if (v.line_regs[1] & 0x20) cpu68k_interrupt(6);
}
}  // namespace

uint32_t frame_timing_line_start(const frame_timing_t& t, int line) {
    return (t.origin + static_cast<uint32_t>(line * t.master_per_line)) / kMasterPer68k;
}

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
    int k = frame_timing.next_event;
    if (cpu68k_clocks < frame_timing.event_clock[k]) return;
    int line = frame_timing.line;
    frame_timing.next_event = (k + 1) % 5;
    frame_timing.event_clock[k] = event_time(k, line + 1);
    cpuz80_sync();   // the Z80 catches up before every event's work
    switch (k) {
    case 0:
        event_start_of_line(line);
        break;
    case 1:
        vdp_latch_line_regs();
        if (line == 0) vdp_state.hint_counter = vdp_state.vdp_regs[10];
        break;
    case 2:
        vdp_state.hblank = 0;
        if (line < frame_timing.visible_lines) vdp_render_line(line);
        break;
    case 3:
        event_vertical_blank(line);
        break;
    default:
        sound_line();   // this line's FM samples
        frame_timing.line += 1;
        if (frame_timing.line == frame_timing.lines_per_frame) end_of_frame();
        break;
    }
}
