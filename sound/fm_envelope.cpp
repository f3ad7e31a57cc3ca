// The FM chip's envelope generator: each operator's 10-bit attenuation moved
// on the global counter's ticks (one every 3 samples) by the increment table
// of its rate, the exponential attack, the decay to the sustain level, the
// second decay and release, the SSG-EG cycles with their inversion and hold,
// key on and off, and the total attenuation the output stage adds (envelope,
// then total level, then tremolo). eg_run fills a run's per-sample
// attenuation, skipping the ticks on which nothing can change.
#include "sound/ym2612.h"

namespace {
constexpr int32_t kMaxAtt = 0x3FF;
constexpr int32_t kSsgEnd = 0x200;   // where an SSG cycle ends

// Decay gives way to sustain here; sustain level 15 is the top step.
inline int32_t sustain_att(const fm_operator& op) { return (op.sl == 15 ? 31 : op.sl) << 5; }

inline bool ssg_on(const fm_operator& op) { return (op.ssg & 8) != 0; }

// Rate 0-63 of a register rate r (0-31) with the key scaling; 0 stays 0.
inline int32_t scaled_rate(const fm_operator& op, int32_t r) {
    if (r == 0) return 0;
    const int32_t v = 2 * r + (op.kc >> (3 - op.ks));
    return v < 63 ? v : 63;
}

// Attack from here on, jumping to full level at rates 62-63.
void start_attack(fm_operator& op) {
    op.eg_state = FM_EG_ATTACK;
    if (fm::eg_rate(op) >= 62) op.att = 0;
}

// An SSG cycle has ended (keyed on, decaying, past 0x200). Returns true when
// the phase restarts with it.
bool ssg_cycle_end(fm_operator& op) {
    if (op.ssg & 1) {
        // Hold: the output stays where the last (possibly alternated) cycle
        // leaves it: full level when inverted, silent otherwise.
        op.ssg_inv = ((op.ssg >> 2) ^ (op.ssg >> 1)) & 1;
        op.att = op.ssg_inv ? kSsgEnd : kMaxAtt;
        return false;
    }
    bool restart = false;
    if (op.ssg & 2) op.ssg_inv ^= 1;
    else restart = true;
    start_attack(op);
    return restart;
}

// The phase changes that a tick makes before its update.
inline void transitions(fm_operator& op) {
    if (op.eg_state == FM_EG_ATTACK && op.att == 0) op.eg_state = FM_EG_DECAY;
    if (op.eg_state == FM_EG_DECAY && op.att >= sustain_att(op)) op.eg_state = FM_EG_SUSTAIN;
}

inline bool transition_due(const fm_operator& op) {
    return (op.eg_state == FM_EG_ATTACK && op.att == 0) || (op.eg_state == FM_EG_DECAY && op.att >= sustain_att(op));
}
}  // namespace

int32_t fm::eg_rate(const fm_operator& op) {
    switch (op.eg_state) {
    case FM_EG_ATTACK: return scaled_rate(op, op.ar);
    case FM_EG_DECAY: return scaled_rate(op, op.d1r);
    case FM_EG_SUSTAIN: return scaled_rate(op, op.d2r);
    default: {
        const int32_t v = 4 * op.rr + 2 + (op.kc >> (3 - op.ks));
        return v < 63 ? v : 63;
    }
    }
}

void fm::key_on(fm_operator& op, int32_t who) {
    const bool was_on = op.key != 0;
    op.key |= who;
    if (was_on) return;
    // The attack starts from the level the operator has now.
    op.phase = 0;
    op.ssg_inv = ssg_on(op) ? (op.ssg >> 2) & 1 : 0;
    start_attack(op);
}

void fm::key_off(fm_operator& op, int32_t who) {
    if (op.key == 0) return;
    op.key &= ~who;
    if (op.key != 0) return;
    // An inverted SSG output is released from the level it was heard at.
    if (ssg_on(op) && op.ssg_inv) op.att = (kSsgEnd - op.att) & kMaxAtt;
    op.ssg_inv = 0;
    op.eg_state = FM_EG_RELEASE;
}

int32_t fm::total_attenuation(const fm_operator& op, int32_t am) {
    int32_t e = (ssg_on(op) && op.ssg_inv) ? (kSsgEnd - op.att) & kMaxAtt : op.att;
    e += (op.tl << 3) + (op.am_on ? am : 0);
    return (e < kMaxAtt ? e : kMaxAtt) << 2;
}

bool fm::eg_tick(fm_operator& op, uint32_t c) {
    bool restart = false;
    if (ssg_on(op) && op.key != 0 && (op.eg_state == FM_EG_DECAY || op.eg_state == FM_EG_SUSTAIN) &&
        op.att >= kSsgEnd)
        restart = ssg_cycle_end(op);
    transitions(op);
    const int32_t rate = eg_rate(op);
    const int shift = kEgRates.shift[rate];
    if (c & ((1u << shift) - 1)) return restart;
    const int32_t inc = kEgRates.increment[rate][(c >> shift) & 7];
    if (op.eg_state == FM_EG_ATTACK) {
        // Each step closes a sixteenth (times the increment) of the way to 0.
        if (rate >= 62) op.att = 0;
        else if (inc != 0) op.att += (~op.att * inc) >> 4;
        if (op.att < 0) op.att = 0;
        return restart;
    }
    if (ssg_on(op)) {
        // Four times faster, up to the cycle's end (released: to silence).
        if (op.att < kSsgEnd) op.att += 4 * inc;
        else if (op.eg_state == FM_EG_RELEASE) op.att = kMaxAtt;
    } else {
        op.att += inc;
    }
    if (op.att > kMaxAtt) op.att = kMaxAtt;
    return restart;
}

int32_t fm::eg_run(fm_operator& op, int32_t am, uint32_t c, int first, int n, int16_t* att) {
    bool restarted = false;
    int i = 0;             // next sample to write
    int tick = first;      // sample before which the next tick comes
    int16_t level = static_cast<int16_t>(total_attenuation(op, am));
    while (true) {
        if (!ssg_on(op) && !transition_due(op)) {
            // Nothing changes before the next tick whose counter value the
            // rate's shift lets through (never at rates 0-1).
            const int32_t rate = eg_rate(op);
            if (rate < 2) break;
            const uint32_t skip = (0u - c) & ((1u << kEgRates.shift[rate]) - 1);
            if (skip >= static_cast<uint32_t>(n)) break;
            tick += 3 * static_cast<int>(skip);
            c += skip;
        }
        if (tick >= n) break;
        for (; i < tick; ++i) att[i] = level;
        const bool restart = eg_tick(op, c);
        level = static_cast<int16_t>(total_attenuation(op, am));
        if (restart) {
            att[i++] = static_cast<int16_t>(level | kPhaseRestart);
            restarted = true;
        }
        ++c;
        tick += 3;
    }
    if (i == 0) return level;   // the same all through: left to the caller
    for (; i < n; ++i) att[i] = level;
    return restarted ? kEgRestarts : kEgVaries;
}
