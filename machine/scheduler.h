// The frame and line scheduler: five events at fixed cycle offsets of every
// line, checked by the 68000 loop after every block, and the end-of-frame
// sequence after the last line, which leaves the finished frame's picture
// and sound for machine_run_frame to return.
//
// Time is the console's: a line is 3420 master clocks, the 68000 runs at
// master / 7 (488 4/7 cycles a line) and the Z80 at master / 15. Lines start
// on that grid, so the fractions carry from line to line and frame to frame.
#pragma once
#include <cstdint>

// frame_timing (machine/machine.h) is the machine record's copy.
struct frame_timing_t {
    int lines_per_frame;      // 262
    int visible_lines;        // 224, or 240 in V30 at 50 Hz (set at each frame's line 0)
    int master_clock;         // 53693100 Hz
    int cpu_clock;            // master_clock / 7
    int frames_per_second;    // 60
    int master_per_line;      // 3420 master clocks
    uint32_t origin;          // master clocks from cpu68k_clocks 0 to the start of line 0
    uint32_t event_clock[5];  // cpu68k_clocks at which each event next fires
    int next_event;           // the one event the check waits for
    int line;                 // current line
    uint32_t frame;           // frames completed
};

// Master clocks per 68000 and per Z80 cycle.
inline constexpr uint32_t kMasterPer68k = 7;
inline constexpr uint32_t kMasterPerZ80 = 15;

// Sets the constant fields, the frame-start event clocks and next_event 0
// (line is left alone). Called by the VDP reset.
void frame_timing_reset();
// Frame-start event clocks and next_event 0 (the end of every frame).
void frame_timing_restart();
// cpu68k_clocks at which line (0 to lines_per_frame) starts in this frame.
uint32_t frame_timing_line_start(const frame_timing_t& t, int line);

// The event check: fires the pending event if cpu68k_clocks has reached it.
void scheduler_check();
