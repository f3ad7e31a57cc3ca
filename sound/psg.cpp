// The PSG decoder (see psg.h): latch, data, volume and noise-control bytes.
#include "sound/psg.h"
#include "machine/machine.h"

psg_callback_fn psg_callback = nullptr;

namespace {
constexpr int kClockDivided = 111052;   // 3579545 Hz / 32, the tone counter's rate
constexpr int kHighestTone = 15000;     // above this a channel is silent

void notify(int c) {
    if (psg_state.deferred) {
        psg_state.dirty |= 1 << c;
    } else if (psg_callback != nullptr) {
        psg_callback(c, psg_state.frequency[c], psg_state.volume[c]);
    }
}
}  // namespace

void psg_write(uint8_t b) {
    if (b & 0x80) {
        int kind = b >> 4;
        switch (kind) {
        case 0x8: case 0xA: case 0xC:
            psg_state.latch = b;
            return;
        case 0x9: case 0xB: case 0xD: case 0xF: {
            int c = (b >> 5) & 3;
            int v = ((~b) & 15) * 16;
            if (v == psg_state.volume[c]) return;
            psg_state.volume[c] = v;
            notify(c);
            return;
        }
        default: {   // 0xE: noise control; bit 2 (white/periodic) is not used
            int n = b & 3;
            if (n == psg_state.noise_mode) return;
            psg_state.noise_mode = n;
            static constexpr int kNoiseRates[3] = {20000, 10000, 5000};
            psg_state.frequency[3] = n == 3 ? psg_state.frequency[2] : kNoiseRates[n];
            notify(3);
            return;
        }
        }
    }
    if ((psg_state.latch & 0xC0) == 0) return;   // nothing latched yet
    int period = ((b & 0x3F) << 4) + (psg_state.latch & 15);
    int f = kClockDivided / (period + 1);
    if (f > kHighestTone) f = 0;
    int c = (psg_state.latch - 0x80) >> 5;
    if (f == psg_state.frequency[c]) return;
    if (c == 2 && psg_state.noise_mode == 3) {
        psg_state.frequency[3] = f;
        notify(3);
    }
    psg_state.frequency[c] = f;
    notify(c);
}

void psg_flush(int mode) {
    if (psg_state.deferred && psg_state.dirty != 0 && psg_callback != nullptr) {
        for (int c = 0; c < 4; ++c)
            if (psg_state.dirty & (1 << c)) psg_callback(c, psg_state.frequency[c], psg_state.volume[c]);
    }
    psg_state.dirty = 0;
    if (mode != 2) psg_state.deferred = mode;
}
