// Sound output: the frame's FM samples are produced line by line into
// sound_buffers (each line renders its share, so the lines of a frame cover
// every sample once) and the whole frame goes to the audio stream as one block.
#include "sound/sound.h"
#include "sound/ym2612.h"
#include "sound/psg.h"
#include "sound/tone.h"
#include "frontend/frontend.h"
#include "frontend/scheduler.h"
#include "platform/audio.h"

sound_buffers_t sound_buffers;
int samples_per_frame = 0;

namespace {
constexpr int kRate = 22050;
constexpr int kChips = 3;
// Used when the frame timing has not been filled (the VDP, which starts
// before sound, fills it; sound alone, as in tests, must not divide by 0).
constexpr int kMasterClock = 53693100;
constexpr int kFramesPerSecond = 60;
}  // namespace

int sound_init() {
    const int fps = frame_timing.frames_per_second > 0 ? frame_timing.frames_per_second : kFramesPerSecond;
    const int master = frame_timing.master_clock > 0 ? frame_timing.master_clock : kMasterClock;
    samples_per_frame = kRate / fps;
    // The chips live for the process; a later start-up in the same process
    // reuses them.
    if (ym2612_chip_count() == 0 && ym2612_init(kChips, master / 7, kRate) != 0) return 1;
    psg_state.callback = tone_set_voice;   // PSG changes collect until the frame's flush
    psg_state.deferred = 1;
    sound_reset();
    // Keyboard focus stays with the main window: the audio layer never takes it.
    stream_open(main_window);
    tone_init(kRate, 72);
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

void sound_frame() {
    psg_flush(1);
    tone_frame();   // the headless wave device's clock
    stream_write_block(sound_buffers.left, sound_buffers.right);
}

void sound_shutdown() {
    tone_shutdown();
    stream_close();
}
