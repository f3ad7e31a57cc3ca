// The stream's resampling from the FM chip's rate to 48 kHz, measured the way
// a listener meets it: a stepped sine played through the stream as the
// machine's frames, recorded and analysed. The pass band is flat within
// 0.5 dB to 18 kHz; every image or alias that lands below 20 kHz is more
// than 60 dB under the tone, for tones up to the chip's Nyquist rate.
// The resampler alone: frames made per input frame follow the exact ratio,
// and a call split anywhere gives the same samples.
#include "machine/machine.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "present/resample.h"
#include "present/sound_out.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

namespace {
constexpr double kChipRate = 53693175.0 / 7 / 144;   // NTSC master clock
constexpr int kOutRate = 48000;

// Plays a tone of `hz` (FM left and right, amplitude in 9-bit steps) for
// about 0.4 s through the stream, 60 frames a second; returns the left
// channel as recorded.
std::vector<double> play(double hz, int amplitude) {
    plat_init();
    plat_window* window = plat_window_create("Velmora", 320, 224, false, nullptr);
    sound_settings = {PSG_TO_STREAM, kOutRate, 40};
    sound_out_start(window);
    plat_headless_audio_record(true);
    const int n = static_cast<int>(kChipRate / 60);
    std::vector<int16_t> left(n), right(n), psg(n, 0);
    double phase = 0;
    for (int f = 0; f < 24; ++f) {
        for (int i = 0; i < n; ++i) {
            left[i] = right[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
            phase = std::fmod(phase + 2 * M_PI * hz / kChipRate, 2 * M_PI);
        }
        machine_frame frame{};
        frame.left = left.data();
        frame.right = right.data();
        frame.psg = psg.data();
        frame.samples = n;
        frame.sample_rate = kChipRate;
        sound_out_frame(frame);
    }
    const int16_t* all = nullptr;
    const size_t count = plat_headless_audio_recorded(&all);
    std::vector<double> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = all[2 * i];
    plat_headless_audio_record(false);
    sound_out_stop();
    plat_window_destroy(window);
    plat_shutdown();
    return out;
}

// Level (dB relative to a full-amplitude sine of `amplitude`) at `hz` in a
// Blackman-Harris-windowed stretch of the recording (sidelobes below 90 dB).
struct spectrum {
    std::vector<double> x;
    double reference;
    spectrum(const std::vector<double>& rec, size_t from, size_t n, double amplitude) : x(n) {
        double sum = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = 2 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1);
            const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
            x[i] = rec[from + i] * w;
            sum += w;
        }
        reference = amplitude * sum / 2;
    }
    double db(double hz) const {
        std::complex<double> acc = 0, turn = std::polar(1.0, -2 * M_PI * hz / kOutRate), at = 1;
        for (double v : x) {
            acc += v * at;
            at *= turn;
        }
        return 20 * std::log10(std::abs(acc) / reference + 1e-12);
    }
};
}  // namespace

TEST(StreamResampler, FlatPassBandAndNoImagesBelow20kHz) {
    constexpr int kAmplitude = 500;                       // 9-bit steps: 9,000 in the stream
    constexpr double kStreamAmplitude = kAmplitude * 18.0;
    double flat_lo = 0, flat_hi = -100, worst_image = -200, worst_at = 0, worst_tone = 0;
    for (double hz = 1000; hz < kChipRate / 2; hz += 1000) {
        const std::vector<double> rec = play(hz, kAmplitude);
        ASSERT_GT(rec.size(), 16000u);
        const spectrum s(rec, 4096, 8192, kStreamAmplitude);
        if (hz <= 18000) {
            const double level = s.db(hz);
            flat_lo = std::min(flat_lo, level);
            flat_hi = std::max(flat_hi, level);
        }
        // Every other frequency up to 20 kHz, on a grid finer than the
        // window's main lobe, plus where the first image and alias fall.
        std::vector<double> probes;
        for (double g = 50; g <= 20000; g += 25) probes.push_back(g);
        for (double g : {kChipRate - hz, hz - (kChipRate - kOutRate), kOutRate - hz})
            if (g > 0 && g <= 20000) probes.push_back(g);
        for (double g : probes) {
            if (hz < kOutRate / 2.0 && std::fabs(g - hz) < 100) continue;   // the tone itself
            const double level = s.db(g);
            if (level > worst_image) {
                worst_image = level;
                worst_at = g;
                worst_tone = hz;
            }
        }
    }
    std::printf("pass band to 18 kHz: %+.3f to %+.3f dB; loudest image below 20 kHz: %.1f dB at %.0f Hz (tone %.0f Hz)\n",
                flat_lo, flat_hi, worst_image, worst_at, worst_tone);
    EXPECT_GT(flat_lo, -0.5) << "pass band to 18 kHz";
    EXPECT_LT(flat_hi, 0.5) << "pass band to 18 kHz";
    EXPECT_LT(worst_image, -60) << "at " << worst_at << " Hz for a tone of " << worst_tone << " Hz";
}

TEST(StreamResampler, FollowsTheExactRatioWhateverTheCallSizes) {
    // 53,693,175 / 1008 Hz into 48,000 Hz, one second of input in two
    // different splittings: the same frames, as many as the ratio gives
    // less the filter's reach ahead.
    const uint32_t master = 53693175u;
    stereo_resampler* a = resampler_create(master, 1008u, 48000u);
    stereo_resampler* b = resampler_create(master, 1008u, 48000u);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const int total = 53267;
    std::vector<float> in(2 * total);
    for (int i = 0; i < total; ++i) in[2 * i] = in[2 * i + 1] = static_cast<float>(std::sin(i * 0.37) * 1000);
    std::vector<float> out_a, out_b, buf(2 * 8192);
    for (int at = 0; at < total;) {
        const int n = std::min(888, total - at);
        const int made = resampler_process(a, &in[2 * at], n, buf.data(), 8192);
        out_a.insert(out_a.end(), buf.begin(), buf.begin() + 2 * made);
        at += n;
    }
    for (int at = 0, k = 0; at < total; ++k) {
        const int n = std::min(1 + (k * 37) % 1500, total - at);
        const int made = resampler_process(b, &in[2 * at], n, buf.data(), 8192);
        out_b.insert(out_b.end(), buf.begin(), buf.begin() + 2 * made);
        at += n;
    }
    EXPECT_EQ(out_a, out_b);
    const double expected = total * 48000.0 * 1008 / master;
    EXPECT_NEAR(static_cast<double>(out_a.size() / 2), expected, 20.0);
    resampler_destroy(a);
    resampler_destroy(b);
    EXPECT_EQ(resampler_create(master, 1008u, 0), nullptr);
    EXPECT_EQ(resampler_create(master, 1008u, 5000u), nullptr) << "more than 8 times down";
}
