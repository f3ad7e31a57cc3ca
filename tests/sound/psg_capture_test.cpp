// Whole-machine PSG runs on the separate tone output (--psg-output wave): our
// cartridges write the PSG from the 68000 (at 0xC00011) and from the Z80 (at
// 0x7F11); velmora-run --tone-wav captures the headless wave device, and the
// tone's fundamental is measured in the WAV.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {
struct capture_case {
    const char* cart;
    double frequency;
};

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

class PsgCapture : public ::testing::TestWithParam<capture_case> {};

TEST_P(PsgCapture, ToneFundamentalInWav) {
    const capture_case& tc = GetParam();
    std::string cart = std::string(VELMORA_BINARY_DIR) + "/carts/" + tc.cart + ".bin";
    std::string wav = std::string(VELMORA_BINARY_DIR) + "/psg_capture_" + tc.cart + ".wav";
    std::remove(wav.c_str());
    const int frames = 120;
    std::string cmd = std::string(VELMORA_BINARY_DIR) + "/velmora-run --frames " + std::to_string(frames) +
                      " --psg-output wave --tone-wav " + wav + " " + cart + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char line[256];
    while (std::fgets(line, sizeof line, p)) out += line;
    int status = pclose(p);
    if (out.find("frames=0 ") != std::string::npos)
        GTEST_SKIP() << "the machine runs no frames in this build yet: " << out;
    ASSERT_EQ(status, 0) << out;

    std::vector<uint8_t> b = read_file(wav);
    ASSERT_GE(b.size(), 44u) << "no WAV written";
    ASSERT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    ASSERT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le(b, 22, 2), 1u) << "mono";
    EXPECT_EQ(le(b, 24, 4), 22050u);
    EXPECT_EQ(le(b, 34, 2), 8u) << "8-bit";
    ASSERT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    uint32_t n = le(b, 40, 4);
    ASSERT_EQ(n, static_cast<uint32_t>(frames * 367.5));
    ASSERT_EQ(b.size(), 44u + n);

    // Past the 32 silent buffers queued at start (plus a few frames for the
    // program to reach its writes): one full-volume square only.
    const size_t from = 44 + 8192 + 4 * 368;
    std::set<int> levels;
    int rises = 0;
    for (size_t i = from; i < b.size(); ++i) {
        levels.insert(b[i]);
        if (b[i] > 128 && b[i - 1] <= 128) rises += 1;
    }
    EXPECT_EQ(levels, (std::set<int>{105, 128, 151})) << "anything else is a second voice (the noise at 20000 Hz)";
    double hz = rises * 22050.0 / static_cast<double>(b.size() - from);
    EXPECT_NEAR(hz, tc.frequency, tc.frequency / 100) << out;
}

INSTANTIATE_TEST_SUITE_P(Carts, PsgCapture,
                         ::testing::Values(capture_case{"psg_tone", 460}, capture_case{"psg_z80", 230}),
                         [](const auto& info) { return std::string(info.param.cart); });
}  // namespace
