// The I/O ports' state as the machine record holds it: for each of the three
// ports what is held, the data and control registers, and a six-button
// pad's counting cycle. Plain data; the ports themselves are in io/.
#pragma once
#include <cstdint>

struct pad_record {
    int32_t a, b, c, up, down, left, right, start;   // 1 while held
    int32_t data_latch;                               // last byte written to the data register
    int32_t control;                                  // control register: bits 0-6 set are outputs
    // The six-button pad: its extra buttons and the TH-counting cycle.
    int32_t x, y, z, mode;                            // 1 while held
    int32_t kind;                                     // PAD_KIND_*
    int32_t th_phase;                                 // TH changes since the cycle restarted
    uint32_t th_frame, th_clock;                      // emulated time of the last TH change
};

// What is plugged into a port; all zero is a three-button pad.
enum : int32_t { PAD_KIND_3 = 0, PAD_KIND_6 = 1, PAD_KIND_NONE = 2 };

// pad_state (base/machine_state.h): [0] is port 1, [1] port 2, [2] the
// expansion port (no buttons).
constexpr int kIoPorts = 3;
