// The sound module: the frame's FM samples, rendered line by line into
// sound_buffers and handed once per frame to the platform's audio stream;
// it also starts, flushes and stops the PSG tone output.
#pragma once
#include <cstdint>

struct sound_buffers_t {
    int16_t left[1764];
    int16_t right[1764];
};
extern sound_buffers_t sound_buffers;
// 22050 / frames_per_second: 367.
extern int samples_per_frame;

// Creates the FM chips, resets sound and opens the stream. Returns 0, or 1
// when the FM chips cannot be created.
int sound_init();
// Resets FM chip 0 (the sound step of machine_reset).
void sound_reset();
// Renders the current line's share of the frame's samples (event 4).
void sound_line();
// Hands the frame's samples to the stream (end of frame).
void sound_frame();
// Stops the tone output and closes the stream.
void sound_shutdown();
