// The player's volume: a level in percent and a mute switch, applied to the
// mixed stream just before it is queued (captures of each chip alone are
// left at full level).
#pragma once
#include <cstdint>

inline constexpr int kVolumeStep = 10;

// 0-100; values outside are held to the range.
void volume_set(int percent);
int volume_level();
void volume_set_muted(bool muted);
bool volume_muted();
// Scales count interleaved stereo frames in place.
void volume_apply(int16_t* frames, int count);
// "Volume 70%" or "Muted", for the on-screen message.
const char* volume_text();
