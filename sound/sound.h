// The sound module: the frame's FM samples, rendered line by line into
// sound_buffers, and the frame's PSG changes, delivered at the frame's end
// to whatever the front end has set as psg_callback.
#pragma once
#include <cstdint>

struct sound_buffers_t {
    int16_t left[1764];
    int16_t right[1764];
};
extern sound_buffers_t sound_buffers;
// 22050 / frames_per_second: 367.
extern int samples_per_frame;
// The rate of the FM samples.
inline constexpr int sound_rate = 22050;

// Creates the FM chips (once per process) and resets sound. Returns 0, or 1
// when the FM chips cannot be created. PSG changes are deferred to the
// frame's end from here on.
int sound_init();
// Resets FM chip 0 (the sound step of machine_reset).
void sound_reset();
// Renders the current line's share of the frame's samples (event 4).
void sound_line();
// The frame's end: delivers the frame's PSG changes.
void sound_frame();
