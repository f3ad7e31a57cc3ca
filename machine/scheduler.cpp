// The line scheduler: five events at fixed cycle offsets of every line,
// checked by the 68000 loop after every block, and the end-of-frame
// sequence after the last line. Each event clock advances from its own
// previous value, so late events never make the schedule drift.
#include "machine/scheduler.h"
#include "machine/machine.h"
#include "sound/sound.h"

namespace {
constexpr uint32_t kEventOffset[4] = {0, 36, 74, 112};   // event 4: cycles_per_line - 30

// The frame's sound and (when drawn at once) picture, the Z80's frame
// interrupt, the VDP's frame start, the Z80's clock reference, then the
// clocks and the counter. The front end shows and plays the frame after.
void end_of_frame() {
    if (whole_frame_render) vdp_render_frame(frame_buffer, kFrameWidth);
    sound_frame();
    cpuz80_frame_interrupt();
    vdp_frame_start();
    cpuz80_frame_restart();
    cpu68k_clocks = 0;
    frame_timing.frame += 1;
}

void event_start_of_line(int line) {
    vdp_state_t& v = vdp_state;
    v.hblank = 1;
    if (line == 0) {
        v.vblank = 0;
        v.hint_counter = -1;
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

void frame_timing_restart() {
    for (int k = 0; k < 4; ++k) frame_timing.event_clock[k] = kEventOffset[k];
    frame_timing.event_clock[4] = static_cast<uint32_t>(frame_timing.cycles_per_line - 30);
    frame_timing.next_event = 0;
}

void frame_timing_reset() {
    frame_timing.lines_per_frame = 262;
    frame_timing.visible_lines = 224;
    frame_timing.master_clock = 53693100;
    frame_timing.cpu_clock = frame_timing.master_clock / 7;
    frame_timing.frames_per_second = 60;
    frame_timing.cycles_per_line =
        frame_timing.cpu_clock / frame_timing.frames_per_second / frame_timing.lines_per_frame - 40;
    frame_timing_restart();
}

void scheduler_check() {
    int k = frame_timing.next_event;
    if (cpu68k_clocks < frame_timing.event_clock[k]) return;
    frame_timing.next_event = (k + 1) % 5;
    frame_timing.event_clock[k] += static_cast<uint32_t>(frame_timing.cycles_per_line);
    cpuz80_sync();   // the Z80 catches up before every event's work
    int line = frame_timing.line;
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
