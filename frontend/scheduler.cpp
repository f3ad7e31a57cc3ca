// The line scheduler. Each event clock advances from its own previous value,
// so late events never make the schedule drift.
#include "frontend/scheduler.h"
#include "m68000/cpu68k.h"

frame_timing_t frame_timing;

namespace {
constexpr uint32_t kEventOffset[5] = {0, 36, 74, 112, 0 /* cycles_per_line - 30 */};

void end_of_frame() {
    // Presentation, frame sound, the Z80's frame interrupt and the VDP's
    // frame start join here as those modules land.
    frame_timing.line = 0;
    frame_timing_restart();
    cpu68k_clocks = 0;
    frame_timing.frame += 1;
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
    // The Z80 catches up here, then the event's VDP work is done.
    if (k == 4) {
        // The line's FM samples are produced here.
        frame_timing.line += 1;
        if (frame_timing.line == frame_timing.lines_per_frame) end_of_frame();
    }
}
