// The PSG (see psg.h): the chip's registers, counters and output, and the
// decoder for the tone outputs.
#include "sound/psg.h"
#include "base/machine_state.h"
#include "sound/sound.h"
#include "sound/ym2612.h"

namespace {
constexpr int kClockDivided = 111052;   // 3579545 Hz / 32, the tone counter's rate
constexpr int kHighestTone = 15000;     // above this a channel is silent

// Master clocks per count of the tone counters (clock / 16; the clock is master / 15).
constexpr int32_t kMasterPerCount = 15 * 16;

// 2 dB a step: kPsgFullLevel * 10^(-step / 10), and 15 is off.
constexpr int kLevel[16] = {8000, 6355, 5048, 4009, 3185, 2530, 2009, 1596,
                            1268, 1007, 800, 635, 505, 401, 318, 0};

// Master clocks between reloads of counter c; 0: the counter never flips
// its output (a tone period of 0 or 1 holds the output high).
int32_t half_period(const psg_record& p, int c) {
    if (c < 3) return p.tone[c] > 1 ? p.tone[c] * kMasterPerCount : 0;
    const int rate = p.noise_ctrl & 3;
    if (rate < 3) return (16 << rate) * kMasterPerCount;
    return (p.tone[2] > 1 ? p.tone[2] : 1) * kMasterPerCount;
}

// A counter that had no reload pending gets one a period from now.
void arm(psg_record& p, int c, int32_t now) {
    const int32_t h = half_period(p, c);
    if (h == 0) {
        p.next_edge[c] = -1;
        if (c < 3) p.out[c] = 1;
    } else if (p.next_edge[c] < 0) {
        p.next_edge[c] = now + h;
    }
}

// The chip's registers take a byte.
void chip_write(psg_record& p, uint8_t b) {
    int reg;
    if (b & 0x80) {
        reg = (b >> 4) & 7;
        p.reg_latch = static_cast<uint8_t>(reg);
    } else {
        reg = p.reg_latch & 7;
    }
    const int c = reg >> 1;
    if (reg & 1) {
        p.atten[c] = static_cast<uint8_t>(b & 15);   // a latch byte or a data byte alike
    } else if (c == 3) {
        p.noise_ctrl = static_cast<uint8_t>(b & 7);
        p.lfsr = 0x8000;
        p.next_edge[3] = -1;
        arm(p, 3, p.pos);
    } else {
        if (b & 0x80) p.tone[c] = static_cast<uint16_t>((p.tone[c] & 0x3F0) | (b & 15));
        else p.tone[c] = static_cast<uint16_t>((p.tone[c] & 15) | ((b & 0x3F) << 4));
        arm(p, c, p.pos);
        if (c == 2 && (p.noise_ctrl & 3) == 3) arm(p, 3, p.pos);
    }
}

int level(const psg_record& p) {
    int sum = 0;
    for (int c = 0; c < 3; ++c) sum += p.out[c] ? kLevel[p.atten[c] & 15] : 0;   // masked: a loaded state may hold anything
    return sum + ((p.lfsr & 1) ? kLevel[p.atten[3] & 15] : 0);
}

void notify(int c) { psg_state.dirty |= 1 << c; }
}  // namespace

void psg_write(uint8_t b) {
    if (sound_timed()) sound_catch_up();   // what came before is heard with the old registers
    chip_write(psg_state, b);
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

int psg_flush(psg_change* out) {
    int n = 0;
    for (int c = 0; c < 4; ++c)
        if (psg_state.dirty & (1 << c)) out[n++] = {c, psg_state.frequency[c], psg_state.volume[c]};
    psg_state.dirty = 0;
    return n;
}

void psg_reset(int32_t at) {
    psg_record& p = psg_state;
    for (int c = 0; c < 4; ++c) {
        p.atten[c] = 15;
        p.out[c] = 0;
        p.next_edge[c] = -1;
        if (c < 3) p.tone[c] = 0;
    }
    p.noise_ctrl = 0;
    p.reg_latch = 0;
    p.lfsr = 0x8000;
    p.pos = at;
    p.bin_end = at + kFmMasterPerSample;
    p.bin_acc = 0;
    for (int c = 0; c < 4; ++c) arm(p, c, at);
}

int psg_advance(int32_t to, int16_t* out, int capacity) {
    psg_record& p = psg_state;
    int k = 0;
    // A state from elsewhere may hold any times: edges behind the present
    // start afresh, and a bin that cannot be reached soon is moved to now.
    const int64_t bin_left = static_cast<int64_t>(p.bin_end) - p.pos;
    if (bin_left <= 0 || bin_left > kFmMasterPerSample) p.bin_end = p.pos + kFmMasterPerSample;
    if (p.bin_acc < 0 || p.bin_acc > 4 * kPsgFullLevel * kFmMasterPerSample) p.bin_acc = 0;
    for (int c = 0; c < 4; ++c) {
        const int32_t h = half_period(p, c);
        const int64_t ahead = static_cast<int64_t>(p.next_edge[c]) - p.pos;
        if (h == 0) p.next_edge[c] = -1;
        else if (ahead <= 0 || ahead > 0x400 * kMasterPerCount) p.next_edge[c] = p.pos + h;
    }
    if (static_cast<int64_t>(to) - p.pos > 4 * 313 * 3420) return 0;   // only a broken state asks this
    int current = level(p);
    while (to - p.pos > 0) {
        int32_t end = to - p.bin_end < 0 ? to : p.bin_end;
        for (int c = 0; c < 4; ++c)
            if (p.next_edge[c] >= 0 && p.next_edge[c] - end < 0) end = p.next_edge[c];
        p.bin_acc += current * (end - p.pos);
        p.pos = end;
        bool changed = false;
        for (int c = 0; c < 4; ++c) {
            if (p.next_edge[c] != end) continue;
            p.next_edge[c] += half_period(p, c);
            p.out[c] ^= 1;
            if (c == 3 && p.out[3]) {
                // One shift per two reloads; white noise feeds back bits 0 and 3.
                const int feedback = (p.noise_ctrl & 4) ? ((p.lfsr ^ (p.lfsr >> 3)) & 1) : (p.lfsr & 1);
                p.lfsr = static_cast<uint16_t>((p.lfsr >> 1) | (feedback << 15));
            }
            changed = true;
        }
        if (changed) current = level(p);
        if (end == p.bin_end) {
            if (k < capacity) out[k++] = static_cast<int16_t>(p.bin_acc / kFmMasterPerSample);
            p.bin_acc = 0;
            p.bin_end += kFmMasterPerSample;
        }
    }
    return k;
}

void psg_rebase(int32_t shift) {
    psg_record& p = psg_state;
    p.pos -= shift;
    p.bin_end -= shift;
    for (int32_t& e : p.next_edge)
        if (e >= 0) e -= shift;
}
