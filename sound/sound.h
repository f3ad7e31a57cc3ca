// The sound module: keeps the FM chip and the PSG in step with emulated
// time. Both make their samples at the FM chip's own rate (master / 1008:
// about 53,267 Hz NTSC, 52,781 Hz PAL): the FM chip's stereo samples and
// the PSG's output integrated over the same sample periods. Samples are made
// up to the present moment before every register write or status read, at
// every line's end (in batches) and at the frame's end, which publishes the
// frame's samples; the fraction of a sample carries in master clocks, so the
// count per frame is exact over time. The frame's PSG changes for the
// separate tone outputs are published with its samples.
#pragma once
#include <cstdint>
#include "sound/psg.h"

// Samples a frame can hold (a PAL frame has about 1062).
inline constexpr int kSoundFrameCapacity = 2048;

// One frame's samples at the FM chip's rate.
struct sound_block {
    const int16_t* fm_left;    // sum of the panned channels' 9-bit outputs
    const int16_t* fm_right;
    const int16_t* psg;        // mean PSG level, 0 to 4 x kPsgFullLevel
    int samples;
    double rate;               // samples per second
    const psg_change* tone_changes;   // PSG channels changed during the frame, in channel order
    int tone_change_count;
};

// Creates the FM chips (once per process), sets chip 0 to the console's
// clock and rate and resets sound; from here on register writes and status
// reads of chip 0 and the PSG follow emulated time. Returns 0, or 1 when the FM
// chips cannot be created.
int sound_init();
// Lets the chips be driven without the machine's clock again (tests).
void sound_stop();
// True between sound_init and sound_stop.
bool sound_timed();
// Resets FM chip 0 and the PSG, and the sound's time (machine_reset).
void sound_reset();
// The present moment in master clocks from the start of the frame's line 0.
int32_t sound_now();
// Makes the samples up to the present moment.
void sound_catch_up();
// Line end (event 4): the line's samples, made in batches.
void sound_line();
// The frame's end: makes the rest of its samples and publishes them.
void sound_frame();
// The samples the last finished frame published.
sound_block sound_published();
// The FM chip's sample rate for the console model in use.
double sound_rate();
