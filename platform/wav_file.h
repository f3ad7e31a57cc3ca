// WAV files: 16-bit PCM, interleaved channels.
#pragma once
#include <cstddef>
#include <cstdint>

// Writes count frames of `channels` interleaved values at `rate`. False on a
// write error.
bool plat_wav_write(const char* path, const int16_t* values, size_t count, int channels, int rate);
