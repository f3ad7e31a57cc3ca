// The frame and line scheduler: five events at fixed cycle offsets of every
// line, checked by the 68000 loop after every block, and the end-of-frame
// sequence after the last line, which leaves the finished frame's picture
// and sound for machine_run_frame to return.
#pragma once
#include <cstdint>

// frame_timing (machine/machine.h) is the machine record's copy.
struct frame_timing_t {
    int lines_per_frame;      // 262
    int visible_lines;        // 224
    int master_clock;         // 53693100 Hz
    int cpu_clock;            // master_clock / 7
    int frames_per_second;    // 60
    int cycles_per_line;      // 447
    uint32_t event_clock[5];  // cpu68k_clocks at which each event next fires
    int next_event;           // the one event the check waits for
    int line;                 // current line
    uint32_t frame;           // frames completed
};

// Sets the constant fields, the frame-start event clocks and next_event 0
// (line is left alone). Called by the VDP reset.
void frame_timing_reset();
// Frame-start event clocks and next_event 0 (the end of every frame).
void frame_timing_restart();

// The event check: fires the pending event if cpu68k_clocks has reached it.
void scheduler_check();
