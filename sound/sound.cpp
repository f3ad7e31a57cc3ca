// Sound production: the frame's FM samples are produced line by line into
// sound_buffers (each line renders its share, so the lines of a frame cover
// every sample once), and the PSG's changes collect until the frame's end.
#include "sound/sound.h"
#include "machine/machine.h"
#include "sound/psg.h"
#include "sound/ym2612.h"

sound_buffers_t sound_buffers;
int samples_per_frame = 0;

namespace {
constexpr int kChips = 3;
// Used when the frame timing has not been filled (the VDP, which starts
// before sound, fills it; sound alone, as in tests, must not divide by 0).
constexpr int kMasterClock = 53693100;
constexpr int kFramesPerSecond = 60;
}  // namespace

int sound_init() {
    const int fps = frame_timing.frames_per_second > 0 ? frame_timing.frames_per_second : kFramesPerSecond;
    const int master = frame_timing.master_clock > 0 ? frame_timing.master_clock : kMasterClock;
    samples_per_frame = sound_rate / fps;
    // The chips live for the process; a later start-up in the same process
    // reuses them.
    if (ym2612_chip_count() == 0 && ym2612_init(kChips, master / 7, sound_rate) != 0) return 1;
    psg_state.deferred = 1;   // PSG changes collect until the frame's flush
    sound_reset();
    return 0;
}

void sound_reset() { ym2612_reset(0); }

void sound_line() {
    const unsigned lines = static_cast<unsigned>(frame_timing.lines_per_frame);
    const unsigned line = static_cast<unsigned>(frame_timing.line);
    const unsigned samples = static_cast<unsigned>(samples_per_frame);
    if (lines == 0 || line >= lines) return;
    unsigned start = line * samples / lines;
    unsigned end = (line + 1) * samples / lines;
    if (end > 1764) end = 1764;
    if (end > start)
        ym2612_update(0, sound_buffers.left + start, sound_buffers.right + start, static_cast<int>(end - start));
}

void sound_frame() { psg_flush(1); }
