// A state loaded while a tone plays: the sound heard goes on without a step
// (a click) where the emulated time jumps.
#include "cartridge/cartridge.h"
#include "frontend/state_file.h"
#include "machine/machine.h"
#include "base/report.h"
#include "present/sound_out.h"
#include "frontend/cartridge_file.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The left channel of a 16-bit stereo WAV file.
std::vector<int> left_of(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<int> left;
    for (size_t i = 44; i + 4 <= bytes.size(); i += 4)
        left.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    return left;
}

int largest_step(const std::vector<int>& s, size_t from, size_t to) {
    int most = 0;
    for (size_t i = from + 1; i < to && i < s.size(); ++i) most = std::max(most, std::abs(s[i] - s[i - 1]));
    return most;
}

TEST(StateSound, LoadWhileATonePlaysMakesNoClick) {
    ASSERT_TRUE(machine_init_modules());
    ASSERT_TRUE(machine_sound_init());
    const std::string cart = std::string(VELMORA_BINARY_DIR) + "/carts/fm_tone.bin";
    const std::string state = std::string(VELMORA_BINARY_DIR) + "/state_sound_test.state";
    const std::string wav = std::string(VELMORA_BINARY_DIR) + "/state_sound_test.wav";
    ASSERT_EQ(cartridge_load(cart.c_str()), nullptr);
    sound_out_capture(SOUND_CAPTURE_FM, true);
    auto frames = [](int n) {
        for (int i = 0; i < n; ++i) sound_out_frame(machine_run_frame());
    };
    // The tone is on the left for its first half second; the state is taken
    // inside it and loaded once the left side has gone quiet.
    frames(12);
    std::string why;
    ASSERT_TRUE(state_write(state, &why)) << why;
    frames(40);
    ASSERT_EQ(state_read(state, &why), state_load::ok) << why;
    sound_out_splice();
    frames(6);
    ASSERT_TRUE(sound_out_save_capture(SOUND_CAPTURE_FM, wav.c_str()));
    sound_out_capture(SOUND_CAPTURE_FM, false);
    const std::vector<int> left = left_of(wav);
    std::remove(state.c_str());
    std::remove(wav.c_str());
    cartridge_unload();

    const size_t per_frame = 800;   // 48,000 Hz at 60 frames a second
    ASSERT_GT(left.size(), 57 * per_frame);
    const int tone = largest_step(left, 4 * per_frame, 11 * per_frame);
    ASSERT_GT(tone, 100);   // the tone is there to be heard
    // Around the load: steps no larger than the tone's own (a sine's steepest).
    const int at_load = largest_step(left, 51 * per_frame, 54 * per_frame);
    EXPECT_LE(at_load, tone * 5 / 4) << "tone steps " << tone;
}

}  // namespace
