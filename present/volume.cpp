// The player's volume (see volume.h).
#include "present/volume.h"
#include <cmath>
#include <cstdio>

namespace {
// Starts at full level, which volume_apply leaves untouched.
int level = 100;
bool muted = false;
// Shared by every volume_text call; each call overwrites the text the last one returned.
char text[24];
}  // namespace

void volume_set(int percent) { level = percent < 0 ? 0 : percent > 100 ? 100 : percent; }
int volume_level() { return level; }
void volume_set_muted(bool on) { muted = on; }
bool volume_muted() { return muted; }

void volume_apply(int16_t* frames, int count) {
    if (!muted && level == 100) return;
    const int gain = muted ? 0 : level;
    // Rounded to nearest: 1001 at 70% gives 700.7, stored as 701.
    for (int i = 0; i < 2 * count; ++i) frames[i] = static_cast<int16_t>(std::lround(frames[i] * gain / 100.0));
}

const char* volume_text() {
    if (muted) std::snprintf(text, sizeof text, "Muted");
    else std::snprintf(text, sizeof text, "Volume %d%%", level);
    return text;
}
