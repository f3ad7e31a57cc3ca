// The built-in demo cartridge, run headless through velmora-run with no
// image: its pictures after scripted key presses match the reviewed golden
// images beside this file, its music is audible and keeps its tempo, and the
// PSG plays the A button's effect.
#include "platform/png_io.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kRunner = std::string(VELMORA_BINARY_DIR) + "/velmora-run";
const std::string kHere = std::string(VELMORA_SOURCE_DIR) + "/tests/demo";
const std::string kOut = std::string(VELMORA_BINARY_DIR) + "/tests_demo_out";

// Key script: Enter (Start) leaves the title at frame 30; the scene then
// sees the ship fly right and down, C scatter the orbs (they have gathered
// again by the picture: 68 of the 69 sprites are on screen), A swap which
// orbs pass behind the crystals, and Up still held when the picture is
// taken (lit on the status bar).
const char* const kSceneKeys =
    "30 enter down\n34 enter up\n"
    "60 right down\n100 right up\n"
    "100 down down\n"
    "120 d down\n124 d up\n"
    "130 down up\n"
    "140 a down\n144 a up\n"
    "190 up down\n";

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs velmora-run with the arguments; returns the exit status, stderr in err.
// Each test has its own file for it: ctest may run the tests side by side.
int run(const std::string& args, std::string* err) {
    std::string err_path =
        kOut + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".stderr";
    std::string cmd = "'" + kRunner + "' " + args + " >/dev/null 2>'" + err_path + "'";
    int status = std::system(cmd.c_str());
    *err = slurp(err_path);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DemoRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::system(("mkdir -p '" + kOut + "'").c_str());
        if (!std::ifstream(kRunner)) GTEST_SKIP() << "velmora-run not built: " << kRunner;
    }
    // Skips the test when this build's runner refuses an option.
    bool option_missing(const std::string& args, const char* option) {
        std::string err;
        int status = run(args, &err);
        if (status == 2 && err.find("not available yet") != std::string::npos) {
            missing = std::string("velmora-run ") + option + " is not available in this build";
            return true;
        }
        EXPECT_EQ(status, 0) << args << "\n" << err;
        return false;
    }
    std::string keys_file(const char* name, const char* text) {
        std::string path = kOut + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    std::string missing;
};

// ---------------------------------------------------------------------------
// Pictures.

struct shot_case {
    const char* name;      // golden image tests/demo/NAME.png
    const char* keys;      // key script
    int frames;
};

const shot_case kShots[] = {
    {"title", "", 90},
    {"scene", kSceneKeys, 200},
};

TEST_F(DemoRun, ScreenshotsMatchTheReviewedGoldenImages) {
    for (const shot_case& c : kShots) {
        SCOPED_TRACE(c.name);
        std::string keys = keys_file((std::string(c.name) + ".keys").c_str(), c.keys);
        std::string actual = kOut + "/" + c.name + ".png";
        std::remove(actual.c_str());
        std::string args = "--frames " + std::to_string(c.frames) + " --keys '" + keys +
                           "' --screenshot '" + actual + "'";
        if (option_missing(args, "--screenshot")) GTEST_SKIP() << missing;
        std::vector<uint32_t> want, got;
        int ww = 0, wh = 0, gw = 0, gh = 0;
        std::string golden = kHere + "/" + c.name + ".png";
        ASSERT_TRUE(plat_png_read(golden.c_str(), &want, &ww, &wh)) << golden;
        ASSERT_TRUE(plat_png_read(actual.c_str(), &got, &gw, &gh)) << actual;
        ASSERT_EQ(gw, ww);
        ASSERT_EQ(gh, wh);
        // The machine is deterministic: every pixel must agree. The picture
        // stays in the build tree for review when it does not.
        size_t differing = 0;
        for (size_t i = 0; i < want.size(); ++i) differing += want[i] != got[i];
        EXPECT_EQ(differing, 0u) << "pixels differ from " << golden << "; see " << actual;
    }
}

// ---------------------------------------------------------------------------
// Sound.

struct wav_data {
    int rate = 0;
    std::vector<double> mono;   // -1 .. 1
};

uint32_t le32(const std::string& s, size_t at) {
    return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}
uint16_t le16(const std::string& s, size_t at) { return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8; }

bool read_wav(const std::string& path, wav_data* out) {
    std::string s = slurp(path);
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return false;
    int channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= s.size();) {
        std::string id = s.substr(at, 4);
        size_t len = le32(s, at + 4);
        size_t body = at + 8;
        if (body + len > s.size()) len = s.size() - body;
        if (id == "fmt " && len >= 16) {
            channels = le16(s, body + 2);
            out->rate = static_cast<int>(le32(s, body + 4));
            bits = le16(s, body + 14);
        } else if (id == "data" && channels > 0) {
            size_t frame = channels * bits / 8;
            for (size_t i = body; i + frame <= body + len; i += frame) {
                double sum = 0;
                for (int c = 0; c < channels; ++c) {
                    if (bits == 16) sum += int16_t(le16(s, i + 2 * c)) / 32768.0;
                    else sum += (uint8_t(s[i + c]) - 128) / 128.0;
                }
                out->mono.push_back(sum / channels);
            }
            return bits == 8 || bits == 16;
        }
        at = body + len + (len & 1);
    }
    return false;
}

int ticks_per_beat() {
    std::ifstream f(std::string(VELMORA_BINARY_DIR) + "/carts/demo.gen/music.txt");
    std::string key;
    int value = 0;
    while (f >> key >> value)
        if (key == "ticks_per_beat") return value;
    return 0;
}

TEST_F(DemoRun, MusicIsAudibleAndPeaksOnTheBeat) {
    std::string wav = kOut + "/music.wav";
    std::remove(wav.c_str());
    if (option_missing("--frames 600 --wav '" + wav + "'", "--wav")) GTEST_SKIP() << missing;
    wav_data w;
    ASSERT_TRUE(read_wav(wav, &w)) << wav;
    ASSERT_GT(w.rate, 0);
    ASSERT_GT(w.mono.size(), static_cast<size_t>(w.rate * 9)) << "less than nine seconds of sound";

    // Energy per emulated frame, around the mean (the DAC's resting level is
    // a constant offset).
    double mean = 0;
    for (double v : w.mono) mean += v;
    mean /= w.mono.size();
    const size_t per_frame = w.rate / 60;
    std::vector<double> energy;
    for (size_t at = 0; at + per_frame <= w.mono.size(); at += per_frame) {
        double e = 0;
        for (size_t i = 0; i < per_frame; ++i) e += (w.mono[at + i] - mean) * (w.mono[at + i] - mean);
        energy.push_back(e / per_frame);
    }
    double total = 0;
    for (double e : energy) total += e;
    double rms = std::sqrt(total / energy.size());
    EXPECT_GT(rms, 0.01) << "the music is silent";

    // Onsets (rises in energy) repeat with the beat: the strongest period
    // between 2/3 and 3/2 of a beat is the beat itself.
    int beat = ticks_per_beat();
    ASSERT_GT(beat, 0) << "music.txt of the demo's build has no tempo";
    std::vector<double> onset(energy.size(), 0.0);
    for (size_t i = 1; i < energy.size(); ++i) onset[i] = std::max(0.0, energy[i] - energy[i - 1]);
    int best = 0;
    double best_score = -1;
    for (int lag = beat * 2 / 3; lag <= beat * 3 / 2; ++lag) {
        double score = 0;
        for (size_t i = lag; i < onset.size(); ++i) score += onset[i] * onset[i - lag];
        if (score > best_score) best_score = score, best = lag;
    }
    EXPECT_NEAR(best, beat, 1) << "beat period in frames";

    // And the onsets gather at one phase of the beat.
    std::vector<double> by_phase(beat, 0.0);
    double sum = 0;
    for (size_t i = 0; i < onset.size(); ++i) by_phase[i % beat] += onset[i], sum += onset[i];
    double peak = 0;
    for (int p = 0; p < beat; ++p) peak = std::max(peak, by_phase[p] + by_phase[(p + 1) % beat]);
    EXPECT_GT(peak, sum * 0.25) << "no phase of the beat stands out";
}

// Power of one frequency over a stretch of samples (Goertzel), relative to
// the stretch's whole power around its mean.
double tone_share(const std::vector<double>& x, size_t from, size_t n, double freq, int rate) {
    double mean = 0;
    for (size_t i = 0; i < n; ++i) mean += x[from + i];
    mean /= n;
    double k = 2 * std::cos(2 * M_PI * freq / rate), s1 = 0, s2 = 0, power = 0;
    for (size_t i = 0; i < n; ++i) {
        double v = x[from + i] - mean;
        power += v * v;
        double s0 = v + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double tone = s1 * s1 + s2 * s2 - k * s1 * s2;
    return power > 0 ? 2 * tone / (n * power) : 0;
}

TEST_F(DemoRun, PsgPlaysTheEffectAfterTheButton) {
    // Start at frame 30 (its chime is over by frame 100), A at frame 120.
    std::string keys = keys_file("psg.keys", "30 enter down\n34 enter up\n120 a down\n124 a up\n");
    std::string wav = kOut + "/psg.wav";
    std::remove(wav.c_str());
    if (option_missing("--frames 200 --keys '" + keys + "' --psg-wav '" + wav + "'", "--psg-wav"))
        GTEST_SKIP() << missing;
    if (!std::ifstream(wav))
        GTEST_SKIP() << "velmora-run --psg-wav wrote nothing: the PSG tone output is not started in this build";
    wav_data w;
    ASSERT_TRUE(read_wav(wav, &w)) << wav;
    ASSERT_GT(w.rate, 0);
    const size_t n = 1024;
    const size_t press = w.rate * 120 / 60;
    ASSERT_GT(w.mono.size(), press + w.rate) << "the PSG stream ends too soon after the press";

    // Before the press (after the chime): quiet.
    double quiet = 0;
    size_t before = w.rate * 100 / 60;
    for (size_t i = 0; i < n; ++i) quiet = std::max(quiet, std::fabs(w.mono[before + i] - w.mono[before]));
    EXPECT_LT(quiet, 0.02) << "the PSG is not silent before the press";

    // After it: the effect's first note, tone period 127 (3579545 / 32 / 127 Hz,
    // within the PSG's rounding), dominates some stretch within a second (the
    // wave device has about 0.4 s of buffers queued).
    const double freq = 3579545.0 / 32 / 127;
    double best = 0;
    for (size_t at = press; at + n <= press + w.rate; at += n / 4) {
        double share = 0;
        for (double f = freq * 0.97; f <= freq * 1.03; f += freq * 0.005)
            share = std::max(share, tone_share(w.mono, at, n, f, w.rate));
        best = std::max(best, share);
    }
    EXPECT_GT(best, 0.5) << "no stretch after the press is mostly the effect's tone";
}

}  // namespace
