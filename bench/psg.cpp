// bench_psg: host time of the PSG tone output on the headless wave device,
// with all five voices sounding (four squares and the noise): per emulated
// frame (five voice changes posted, 367.5 samples played by the device, the
// thread's refills, waited for), and the same time per 256-sample buffer.
#include "present/tone.h"
#include "platform/tone_devices.h"
#include <chrono>
#include <cstdio>

int main() {
    plat_headless_tone_devices(true, false);
    tone_init(22050, 72);
    if (tone_mode.load() != 22050) {
        std::fprintf(stderr, "bench_psg: the wave device did not open\n");
        return 1;
    }
    const int frames = 20000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < kToneVoices; ++c) tone_set_voice(c, c == 3 ? 10000 : 200 + 150 * c + (i & 63), 240);
        tone_frame();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    tone_shutdown();
    double buffers = frames * 367.5 / kToneBufferSamples;
    std::printf("psg tone output: %.2f us per frame (%d frames, 5 voices), %.2f us per 256-sample buffer "
                "including the frame's hand-over\n",
                seconds * 1e6 / frames, frames, seconds * 1e6 / buffers);
    return 0;
}
