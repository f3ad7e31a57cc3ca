// The frame and line scheduler: the machine's frame loop. The 68000 runs to
// the next of five events at fixed cycle offsets of every line; then the Z80
// catches up and the due events fire (the VDP's share of the line, the
// line's sound), and after the last line the end-of-frame sequence leaves
// the finished frame's picture and sound for machine_run_frame to return.
//
// A line starts where the VDP's V counter steps (H counter 0xA5 in 40-cell
// mode, 0x85 in 32-cell mode); its active display runs from about master
// clock 770 to 3330 of the line.
#pragma once
#include <cstdint>
#include "base/frame_timing.h"

// Where in the line the events fall, in 68000 cycles: event 3 (the vertical
// interrupt) just after the H counter wraps to 0, event 4 (the horizontal
// interrupt) kLastEventLead cycles before the next line: early enough that
// a handler entered at once still reads the V counter of the line that
// raised it, as programs written on the console expect.
inline constexpr uint32_t kEventOffset[4] = {0, 36, 74, 112};
inline constexpr uint32_t kLastEventLead = 100;

// Sets the constant fields from the console model, the frame-start event
// clocks and next_event 0 (line is left alone). Part of the machine's reset.
void frame_timing_reset();
// Frame-start event clocks and next_event 0 (the end of every frame).
void frame_timing_restart();

// Runs one frame: the 68000 from event to event, the events in between,
// until the frame counter moves (or a fatal error stops it).
void scheduler_run_frame();
// Fires every event whose clock cpu68k_clocks has reached (up to the end of
// the frame), the Z80 caught up before each. An interrupt an event raises is
// taken by the 68000 as its next run starts.
void scheduler_check();
