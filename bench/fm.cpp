// bench_fm: host nanoseconds per native stereo sample (the chip's own rate,
// clock / 144) of ym2612_update with all six channels keyed on (mixed
// algorithms, feedback, all operators sounding, the LFO's vibrato and
// tremolo on three of them), rendered a frame's 888 samples per call.
#include "sound/ym2612.h"
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {
double cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

void reg(int r, int v) {
    int port = (r & 0x100) ? 2 : 0;
    ym2612_write(0, port, r & 0xFF);
    ym2612_write(0, port + 1, v);
}
}  // namespace

int main() {
    if (ym2612_init(3, 7670442, 7670442 / 144) != 0) {
        std::fprintf(stderr, "bench_fm: ym2612_init failed\n");
        return 1;
    }
    for (int c = 0; c < 6; ++c) {
        int base = c < 3 ? 0 : 0x100, ch = c % 3;
        reg(base + 0xB0 + ch, (c + 2) % 8 | 0x28);   // every algorithm but one, feedback 5
        reg(base + 0xB4 + ch, c < 3 ? 0xC0 : 0xF7);   // channels 4-6: full vibrato and tremolo
        for (int slot = 0; slot < 4; ++slot) {
            int off = base + ch + 4 * slot;
            reg(off + 0x30, 0x01 + slot);
            reg(off + 0x40, 0x10);
            reg(off + 0x50, 0x1F);
            reg(off + 0x60, 0x85);   // tremolo where the channel's depth allows
            reg(off + 0x70, 0x00);   // no second decay: the notes hold
            reg(off + 0x80, 0x2F);
        }
        reg(base + 0xA4 + ch, 0x20 | (c & 3));
        reg(base + 0xA0 + ch, 0x40 + 16 * c);
        reg(0x28, 0xF0 | (c < 3 ? c : (c - 3) | 4));
    }
    reg(0x22, 0x0D);   // LFO on, rate 5
    static int16_t left[888], right[888];
    constexpr int kFrames = 6000;   // 100 seconds of sound
    for (int f = 0; f < 60; ++f) ym2612_update(0, left, right, 888);   // warm up
    long checksum = 0;
    auto start = std::chrono::steady_clock::now();
    double cpu_start = cpu_ns();
    for (int f = 0; f < kFrames; ++f) {
        ym2612_update(0, left, right, 888);
        checksum += left[f % 888] + right[(f * 7) % 888];
    }
    double cpu = cpu_ns() - cpu_start;
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    double samples = static_cast<double>(kFrames) * 888;
    // CPU time is the figure to compare: wall time includes other processes.
    std::printf("ym2612_update: %.1f ns CPU per native stereo sample (%.1f ns wall; 6 channels keyed on, %.0f samples, "
                "checksum %ld)\n", cpu / samples, ns / samples, samples, checksum);
    return 0;
}
