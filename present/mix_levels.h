// The chips' levels in the host's 16-bit sound (sound_out.cpp explains the
// figures), shared by every output that mixes the machine's frames.
#pragma once
#include "sound/psg.h"

inline constexpr float kFmGain = 18.0f;                                      // per 9-bit step
inline constexpr float kPsgGain = 0.3f * 2 * 255 * kFmGain / kPsgFullLevel;  // ptp of a full channel: 0.6 FM channel
inline constexpr double kHighPassHz = 8.0;                                   // the output capacitors' high-pass
