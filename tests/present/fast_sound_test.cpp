// The sound while the machine runs faster than it plays (frame skip, fast
// forward): every frame that is kept fades in and out at its ends, so the
// pieces join without a step; at normal speed frames join as made.
#include "machine/machine.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "present/sound_out.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The largest step between neighbouring samples at each frame's joins, and
// the loudest sample anywhere, over frames of a loud 440 Hz tone.
struct joins {
    int largest_edge = 0;   // the loudest sample on either side of a join
    int largest_step = 0;   // the largest jump across a join
    int loudest = 0;
};

joins play_tone(bool fast) {
    plat_init();
    plat_window* window = plat_window_create("Velmora", 320, 224, false, nullptr);
    sound_settings = {PSG_TO_STREAM, 48000, 40};
    sound_out_start(window);
    plat_headless_audio_record(true);
    sound_out_set_fast(fast);
    const double rate = 53693100.0 / 7 / 144;
    const int n = static_cast<int>(rate / 60);
    std::vector<int16_t> left(n), right(n), psg(n, 0);
    std::vector<size_t> ends;
    double phase = 0;
    for (int f = 0; f < 12; ++f) {
        for (int i = 0; i < n; ++i) {
            left[i] = right[i] = static_cast<int16_t>(std::lround(250 * std::sin(phase)));
            phase += 2 * M_PI * 440 / rate;
        }
        machine_frame frame{};
        frame.left = left.data();
        frame.right = right.data();
        frame.psg = psg.data();
        frame.samples = n;
        frame.sample_rate = rate;
        sound_out_frame(frame);
        const int16_t* all = nullptr;
        ends.push_back(plat_headless_audio_recorded(&all));
    }
    const int16_t* all = nullptr;
    const size_t total = plat_headless_audio_recorded(&all);
    joins j;
    for (size_t i = 0; i < 2 * total; ++i) j.loudest = std::max(j.loudest, std::abs(static_cast<int>(all[i])));
    // The joins after the first few frames (the resampler's start is quiet anyway).
    for (size_t k = 3; k + 1 < ends.size(); ++k) {
        const size_t at = ends[k];
        const int step = std::abs(all[2 * at] - all[2 * (at - 1)]);
        const int edge = std::max(std::abs(static_cast<int>(all[2 * at])), std::abs(static_cast<int>(all[2 * (at - 1)])));
        j.largest_step = std::max(j.largest_step, step);
        j.largest_edge = std::max(j.largest_edge, edge);
    }
    plat_headless_audio_record(false);
    sound_out_set_fast(false);
    sound_out_stop();
    plat_window_destroy(window);
    plat_shutdown();
    return j;
}

TEST(FastSound, KeptFramesFadeAtTheirEnds) {
    const joins fast = play_tone(true);
    ASSERT_GT(fast.loudest, 2000);
    EXPECT_LT(fast.largest_edge, fast.loudest / 50);   // both ends near silence
    EXPECT_LT(fast.largest_step, fast.loudest / 50);
    // At normal speed the frames are one continuous tone: nothing is faded,
    // and the joins fall where the tone is loud as well as where it is quiet.
    const joins normal = play_tone(false);
    ASSERT_GT(normal.loudest, 2000);
    EXPECT_GT(normal.largest_edge, normal.loudest / 4);
    EXPECT_LT(normal.largest_step, normal.loudest / 5);
}

}  // namespace
