// The fm_tone cartridge run headless by velmora-run with --wav: the 68000
// programs the FM chip through its ports, and the captured stream must hold
// a 440 Hz tone on the left, then the right, then both sides, then silence.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
struct wav_data {
    std::vector<int16_t> left, right;
};

bool read_wav(const std::string& path, wav_data* out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") return false;
    for (size_t i = 44; i + 3 < b.size(); i += 4) {
        out->left.push_back(static_cast<int16_t>(b[i] | b[i + 1] << 8));
        out->right.push_back(static_cast<int16_t>(b[i + 2] | b[i + 3] << 8));
    }
    return true;
}

// Frequency from interpolated rising zero crossings of s[from, to).
double frequency(const std::vector<int16_t>& s, size_t from, size_t to) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            double t = (i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]);
            if (first < 0) first = t;
            else ++crossings;
            last = t;
        }
    return crossings > 0 ? crossings * 48000.0 / (last - first) : 0;
}

int peak(const std::vector<int16_t>& s, size_t from, size_t to) {
    int p = 0;
    for (size_t i = from; i < to; ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
}

// fm_tone's stream from velmora-run, with the first model's DAC steps or without.
wav_data capture(const char* ladder) {
    const std::string runner = std::string(VELMORA_BINARY_DIR) + "/velmora-run";
    const std::string cart = std::string(VELMORA_BINARY_DIR) + "/carts/fm_tone.bin";
    // A name of its own: ctest runs this file's tests in parallel processes.
    const std::string wav = ::testing::TempDir() + "velmora_fm_tone_" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
    std::string command =
        runner + " --frames 150 --fm-ladder " + ladder + " --wav " + wav + " " + cart + " > /dev/null";
    wav_data d;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(read_wav(wav, &d));
    std::remove(wav.c_str());
    return d;
}

// Each part lasts 26 timer A periods of 1024 of the chip's samples (about
// 30 frames); the middle of part k.
void middle(int k, size_t* from, size_t* to) {
    const size_t part = static_cast<size_t>(26 * 1024 * 48000 * 1008.0 / 53693100);
    *from = k * part + part / 8;
    *to = (k + 1) * part - part / 8;
}

TEST(FmCartridge, ToneIsCapturedWithItsPitchPanAndRelease) {
    const wav_data d = capture("no");
    // 150 frames of 262 lines of 3420 master clocks, at 48000 Hz (the resampler's delay aside).
    EXPECT_NEAR(d.left.size(), 150 * 262 * 3420 * 48000.0 / 53693100, 80);

    const double expected = 1083 * 8 * (53693100 / 1008.0) / 1048576.0;   // fn * 2^(block-1) * clock / 144 / 2^20
    size_t a, b;

    middle(0, &a, &b);   // left only
    EXPECT_NEAR(frequency(d.left, a, b), expected, expected * 0.01);
    EXPECT_GT(peak(d.left, a, b), 4000);
    EXPECT_LT(peak(d.right, a, b), 50);   // what the output stage's high-pass leaves of a cut wave

    middle(1, &a, &b);   // right only
    EXPECT_NEAR(frequency(d.right, a, b), expected, expected * 0.01);
    EXPECT_GT(peak(d.right, a, b), 4000);
    EXPECT_LT(peak(d.left, a, b), 50);

    middle(2, &a, &b);   // both sides, equal
    EXPECT_NEAR(frequency(d.left, a, b), expected, expected * 0.01);
    for (size_t i = a; i < b; ++i) ASSERT_NEAR(d.left[i], d.right[i], 50) << i;
    EXPECT_GT(peak(d.left, a, b), 4000);

    middle(3, &a, &b);   // keyed off: decayed to silence
    EXPECT_LE(peak(d.left, a, d.left.size()), 2);   // the resampler's rounding
    EXPECT_LE(peak(d.right, a, d.right.size()), 2);
}

// With the first model's DAC the panned-off side is not silent: the channel
// leaves its sign's ladder step there, a faint square at the tone's pitch.
TEST(FmCartridge, TheLadderLeavesATraceOnThePannedOffSide) {
    const wav_data d = capture("yes");
    const double expected = 1083 * 8 * (53693100 / 1008.0) / 1048576.0;
    size_t a, b;
    middle(0, &a, &b);   // left only
    EXPECT_NEAR(frequency(d.left, a, b), expected, expected * 0.01);
    EXPECT_GT(peak(d.left, a, b), 4000);
    EXPECT_GT(peak(d.right, a, b), 50);    // 2 x 4 steps of 18 peak to peak, through the output filters
    EXPECT_LT(peak(d.right, a, b), 200);
    EXPECT_NEAR(frequency(d.right, a, b), expected, expected * 0.01);
}
}  // namespace
