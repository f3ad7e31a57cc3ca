// The frame's timing as the machine record holds it: the console's clocks,
// the lines of this frame, where line 0 starts, and the line scheduler's
// position. Plain data; the scheduler that advances it is in machine/, the
// beam's counters that read it in video/.
//
// Time is the console's: a line is 3420 master clocks, the 68000 runs at
// master / 7 (488 4/7 cycles a line) and the Z80 at master / 15. Lines start
// on that grid, so the fractions carry from line to line and frame to frame.
#pragma once
#include <cstdint>

struct frame_timing_t {
    int lines_per_frame;      // this frame's: 262 (313 at 50 Hz); interlaced fields alternate 262/263 (312/313)
    int visible_lines;        // 224, or 240 in V30 at 50 Hz (set at each frame's line 0)
    int master_clock;         // 53693100 Hz
    int cpu_clock;            // master_clock / 7
    int frames_per_second;    // 60
    int master_per_line;      // 3420 master clocks
    uint32_t origin;          // master clocks from cpu68k_clocks 0 to the start of line 0
    uint32_t event_clock[5];  // cpu68k_clocks at which each event next fires
    int next_event;           // the one event the scheduler waits for
    int line;                 // current line
    uint32_t frame;           // frames completed
};

// Master clocks per 68000 and per Z80 cycle.
inline constexpr uint32_t kMasterPer68k = 7;
inline constexpr uint32_t kMasterPerZ80 = 15;
