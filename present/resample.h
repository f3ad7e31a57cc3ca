// A band-limited stereo resampler for the machine's sound: a fixed polyphase
// low-pass (Kaiser-windowed sinc, 24 taps at 48 kHz, 128 phases with the taps
// interpolated between neighbouring phases) stepped by an exact rational
// ratio, so the stream never drifts against the emulated clock. Made for
// the FM chip's rate (about 53.3 kHz) into the usual output rates: flat
// within 0.1 dB to 18 kHz of 48 kHz output, images and aliases of content
// below the input's Nyquist rate more than 60 dB down up to 20 kHz. The
// first output is the first input's instant (no leading delay: the samples
// before it are taken as silence).
#pragma once
#include <cstdint>

struct stereo_resampler;

// Converts from in_num / in_den Hz to out_rate Hz; null when a rate is not
// positive or the ratio is out of range (more than 8 times either way).
stereo_resampler* resampler_create(uint32_t in_num, uint32_t in_den, uint32_t out_rate);
void resampler_destroy(stereo_resampler* r);
// Takes n interleaved stereo frames and writes the frames that are now
// complete into out (room for out_capacity frames); returns how many.
// Up to 4096 frames a call; frames beyond out_capacity are dropped.
int resampler_process(stereo_resampler* r, const float* in, int n, float* out, int out_capacity);
