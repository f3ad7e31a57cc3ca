// FM synthesis: phase-step recalculation of marked channels (with the LFO's
// vibrato), the envelope state machine with the SSG modes, key on and off,
// the operator output with the LFO's tremolo, the eight connection
// algorithms, each channel's 9-bit output, panning, the DAC and
// ym2612_update. Everything per sample is integer table lookups and additions.
#include "sound/ym2612.h"

namespace {
// Destinations of operators 1-4 for each algorithm.
constexpr uint8_t kAlgorithmDest[8][4] = {
    {FM_TO_INPUT2, FM_TO_INPUT3, FM_TO_INPUT4, FM_TO_OUT},
    {FM_TO_INPUT3, FM_TO_INPUT3, FM_TO_INPUT4, FM_TO_OUT},
    {FM_TO_INPUT4, FM_TO_INPUT3, FM_TO_INPUT4, FM_TO_OUT},
    {FM_TO_INPUT2, FM_TO_INPUT4, FM_TO_INPUT4, FM_TO_OUT},
    {FM_TO_INPUT2, FM_TO_OUT, FM_TO_INPUT4, FM_TO_OUT},
    {FM_TO_ALL_INPUTS, FM_TO_OUT, FM_TO_OUT, FM_TO_OUT},
    {FM_TO_INPUT2, FM_TO_OUT, FM_TO_OUT, FM_TO_OUT},
    {FM_TO_OUT, FM_TO_OUT, FM_TO_OUT, FM_TO_OUT},
};

// Samples rendered per pass over the channels.
constexpr int kRun = 128;

// Per sample of a run: the both-sides, left-only and right-only sums, indexed
// by pan (entry 0 takes the channels panned nowhere and is never mixed).
int32_t pan_acc[4][kRun];

// Vibrato in frequency-number units for frequency-number bit 9, by depth and
// step of the quarter wave; the other bits scale it by their weight.
constexpr int32_t kVibrato[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},    {0, 0, 0, 0, 1, 1, 1, 1},    {0, 0, 0, 1, 1, 1, 2, 2},
    {0, 0, 1, 1, 2, 2, 3, 3},    {0, 0, 1, 2, 2, 2, 3, 4},    {0, 0, 2, 3, 4, 4, 5, 6},
    {0, 0, 4, 6, 8, 8, 10, 12},  {0, 0, 8, 12, 16, 16, 20, 24},
};

// The envelope state change once the counter has reached env_end.
[[gnu::noinline]] void envelope_change(fm_operator& op) {
    switch (op.env_state) {
    case FM_ENV_ATTACK:
        op.env_state = FM_ENV_DECAY;
        op.env_counter = 0x10000000;
        op.env_end = op.sl;
        op.env_step = op.decay_step;
        return;
    case FM_ENV_DECAY:
        op.env_state = FM_ENV_SUSTAIN;
        op.env_counter = op.sl;
        op.env_end = 0x20000000;
        op.env_step = op.sustain_step;
        return;
    case FM_ENV_SUSTAIN:
    case FM_ENV_RELEASE:
        // A finished sustain parks at silence in state 2; a finished release is off.
        if (op.env_state == FM_ENV_RELEASE) op.env_state = FM_ENV_OFF;
        op.env_counter = 0x30000000;
        op.env_end = 0x30000001;
        op.env_step = 0;
        return;
    case FM_ENV_SSG_ATTACK:
        if (op.ssg & 4) {
            op.env_state = FM_ENV_SSG_SUSTAIN;
            op.env_counter = op.sl + 0x10000000;
            op.env_end = 0x30000000;
            op.env_step = op.sustain_step;
        } else {
            op.env_state = FM_ENV_SSG_DECAY;
            op.env_counter = 0x10000000;
            op.env_end = 0x20000000;
            op.env_step = op.decay_step;
        }
        break;
    case FM_ENV_SSG_DECAY:
        if (op.ssg & 2) {
            op.env_state = FM_ENV_SSG_SUSTAIN;
            op.env_counter = op.sl + 0x10000000;
            op.env_end = 0x30000000;
            op.env_step = op.sustain_step;
        } else {
            op.env_counter = 0x10000000;
        }
        break;
    case FM_ENV_SSG_SUSTAIN:
        if (op.ssg & 2) {
            op.env_state = FM_ENV_SSG_DECAY;
            op.env_counter = 0x10000000;
            op.env_end = 0x20000000;
            op.env_step = op.decay_step;
        } else {
            op.env_counter = op.sl + 0x10000000;
        }
        break;
    default:   // off: its counter cannot reach its end
        return;
    }
    // SSG states only from here.
    if ((op.env_state == FM_ENV_SSG_SUSTAIN || op.env_state == FM_ENV_SSG_DECAY) && (op.ssg & 1))
        op.env_step = 0;
}

// Advances the phase and the envelope by one sample; the attenuation in use.
inline int32_t advance(fm_operator& op) {
    op.phase += static_cast<uint32_t>(op.step);
    op.env_counter += op.env_step;
    if (op.env_counter >= op.env_end) envelope_change(op);
    return op.level + op.am + fm_envelope_curve[op.env_counter >> 16];
}

// A parked operator (its envelope at silence, going nowhere) makes no sound
// until it is keyed or its rates change.
inline bool parked(const fm_operator& op) { return op.env_step == 0 && op.env_counter >= 0x30000000; }

// The channel's output as the chip's 9-bit DAC sees it: the carriers' sum
// clipped to 14 bits, its low 5 bits dropped.
inline int32_t nine_bits(int32_t sum) {
    int32_t v = sum >> 18;
    return v < -256 ? -256 : v > 255 ? 255 : v;
}

inline int32_t wave(const fm_operator& op, int32_t env, int32_t m) {
    uint32_t index = ((op.phase + static_cast<uint32_t>(m)) >> 13) & 0x7FF;
    return fm_level_table[fm_sine_table[index] + env];
}

// One channel over n samples, its OUT added to out[0..n). The algorithm is
// a template argument so the routing of every operator is fixed at compile
// time; the channel's dest records the same routing.
template <int Alg>
void render_channel(fm_channel& ch, int32_t* __restrict out, int n) {
    constexpr const uint8_t* dest = kAlgorithmDest[Alg];
    fm_operator& op1 = ch.op[0];
    fm_operator& op2 = ch.op[2];
    fm_operator& op3 = ch.op[1];
    fm_operator& op4 = ch.op[3];
    const int feedback = ch.feedback;
    for (int i = 0; i < n; ++i) {
        int32_t in[3] = {0, 0, 0};   // inputs of operators 2, 3, 4
        int32_t sum = 0;
        auto deliver = [&](uint8_t d, int32_t v) {
            if (d == FM_TO_OUT) sum += v;
            else if (d == FM_TO_ALL_INPUTS) in[0] = in[1] = in[2] = v;
            else in[d] += v;
        };
        int32_t env = advance(op1);
        if (env < 4095) {
            int32_t pass;
            if (feedback == 0) {
                pass = wave(op1, env, 0);
            } else {
                int32_t o = wave(op1, env, ch.op1_out >> feedback);
                pass = (ch.op1_out + o) / 2;
                ch.op1_out = o;
            }
            deliver(dest[0], pass);
        }
        env = advance(op2);
        if (env < 4095) deliver(dest[1], wave(op2, env, in[0]));
        env = advance(op3);
        if (env < 4095) deliver(dest[2], wave(op3, env, in[1]));
        env = advance(op4);
        if (env < 4095) deliver(dest[3], wave(op4, env, in[2]));
        out[i] += nine_bits(sum);
    }
}

using channel_routine = void (*)(fm_channel&, int32_t*, int);
constexpr channel_routine kChannelRoutines[8] = {
    render_channel<0>, render_channel<1>, render_channel<2>, render_channel<3>,
    render_channel<4>, render_channel<5>, render_channel<6>, render_channel<7>,
};

// Samples of this call that timer A lets run before its next step can
// change channel 3 (an overflow in CSM mode keys it).
int samples_before_timer_a(const fm_chip& chip, int limit) {
    if (!(chip.mode & 1) || !(chip.mode & 0x80)) return limit;
    return chip.timer_a_counter < limit ? (chip.timer_a_counter > 0 ? chip.timer_a_counter : 1) : limit;
}

// The phase-step base of a block << 11 | frequency number under the LFO's vibrato.
int32_t vibrato_fc(const fm_chip& chip, int32_t fn_block, int pms) {
    const int32_t fn = fn_block & 0x7FF;
    const int32_t block = fn_block >> 11;
    int32_t q = chip.lfo_pm & 7;
    if (chip.lfo_pm & 8) q = 7 - q;
    int32_t offset = (kVibrato[pms][q] * (fn & 0x7F0)) >> 9;
    if (chip.lfo_pm & 16) offset = -offset;
    const int64_t base = static_cast<int64_t>(chip.freq_base) * (fn + offset) / 8;
    return static_cast<int32_t>(base >> (7 - block));
}

// The LFO moves on by n samples (never past the end of its step); a new step
// changes the tremolo and, every fourth step, the vibrato.
void lfo_advance(fm_chip& chip, int n) {
    if (chip.lfo_period == 0) return;
    chip.lfo_count += n;
    if (chip.lfo_count >= 0 && chip.lfo_count < chip.lfo_period) return;
    chip.lfo_count = 0;
    chip.lfo_step = (chip.lfo_step + 1) & 127;
    const int32_t s = chip.lfo_step;
    chip.lfo_am = (s < 64 ? s : 127 - s) * 2;
    if (chip.lfo_pm != s >> 2) {
        chip.lfo_pm = s >> 2;
        for (fm_channel& ch : chip.channels)
            if (ch.pms != 0) fm::mark(ch);
    }
}

// Steps of all four operators of a marked channel from its frequency.
void recalculate(fm_chip& chip, int c) {
    fm_channel& ch = chip.channels[c];
    const bool separate = c == 2 && (chip.mode & 0xC0) != 0;
    for (int slot = 0; slot < 4; ++slot) {
        fm_operator& op = ch.op[slot];
        int32_t fc = ch.fc;
        int32_t kc = ch.key_code;
        int32_t fn_block = ch.fn_block;
        if (separate && slot != 3) {
            // Operator 1 follows A9/AD, operator 2 AA/AE, operator 3 A8/AC.
            int extra = slot == 0 ? 1 : slot == 2 ? 2 : 0;
            fc = chip.ch3_fc[extra];
            kc = chip.ch3_key_code[extra];
            fn_block = chip.ch3_fn_block[extra];
        }
        if (ch.pms != 0 && chip.lfo_pm != 0) fc = vibrato_fc(chip, fn_block, ch.pms);
        uint32_t base = static_cast<uint32_t>(fc + chip.fm_detune_table[op.detune][kc]);
        op.step = static_cast<int32_t>(base * static_cast<uint32_t>(op.mul));
        int32_t ks = kc >> op.ks_shift;
        if (ks != op.ks_index) {
            op.ks_index = ks;
            op.attack_step = fm::rate_step(chip, op, FM_RATE_ATTACK, ks);
            op.decay_step = fm::rate_step(chip, op, FM_RATE_DECAY, ks);
            op.sustain_step = fm::rate_step(chip, op, FM_RATE_SUSTAIN, ks);
            op.release_step = fm::rate_step(chip, op, FM_RATE_RELEASE, ks);
        }
        op.level = op.tl;
    }
}

// Tremolo of this LFO step on every operator that takes it.
void apply_tremolo(fm_chip& chip) {
    for (fm_channel& ch : chip.channels) {
        const int32_t am = (chip.lfo_am >> ch.ams) << 2;   // 10-bit steps to envelope units
        for (fm_operator& op : ch.op) op.am = op.am_on & am;
    }
}

inline bool channel_silent(const fm_channel& ch) {
    return parked(ch.op[0]) && parked(ch.op[1]) && parked(ch.op[2]) && parked(ch.op[3]);
}
}  // namespace

void fm::rewire(fm_channel& ch) {
    for (int n = 0; n < 4; ++n) ch.dest[n] = kAlgorithmDest[ch.algorithm & 7][n];
}

void fm::key_on(fm_channel& ch, int slot) {
    fm_operator& op = ch.op[slot];
    if (op.env_state > FM_ENV_RELEASE) return;
    op.phase = 0;
    if (slot == 0) ch.op1_out = 0;
    op.env_counter = 0;
    op.env_end = 0x10000000;
    op.env_state = (op.ssg & 8) ? FM_ENV_SSG_ATTACK : FM_ENV_ATTACK;
    op.env_step = op.attack_step;
}

void fm::key_off(fm_channel& ch, int slot) {
    fm_operator& op = ch.op[slot];
    if (op.env_state <= FM_ENV_RELEASE) return;
    op.env_state = FM_ENV_RELEASE;
    // From the attack or the rising SSG segment, continue from the point of
    // the decay segment with the same attenuation.
    if ((op.env_counter & 0x10000000) == 0)
        op.env_counter = (fm_envelope_curve[op.env_counter >> 16] + 4096) << 16;
    op.env_end = 0x20000000;
    op.env_step = op.release_step;
}

void ym2612_update(int chip_number, int16_t* left, int16_t* right, int n) {
    fm_chip* chip = ym2612_chip(chip_number);
    if (chip == nullptr || n <= 0) return;

    // Channels are rendered a run of samples at a time; a run ends where the
    // LFO takes a step or a timer A overflow may key channel 3, so every
    // sample sees the same state as when the channels are computed sample by
    // sample.
    int done = 0;
    while (done < n) {
        int run = n - done < kRun ? n - done : kRun;
        if (chip->lfo_period != 0 && chip->lfo_period - chip->lfo_count < run)
            run = chip->lfo_period - chip->lfo_count;
        run = samples_before_timer_a(*chip, run);
        if (run < 1) run = 1;   // a loaded state's LFO count past its period
        for (int c = 0; c < 6; ++c)
            if (chip->channels[c].op[0].step == -1) recalculate(*chip, c);
        apply_tremolo(*chip);
        for (auto& acc : pan_acc)
            for (int i = 0; i < run; ++i) acc[i] = 0;
        for (int c = 0; c < 6; ++c) {
            fm_channel& ch = chip->channels[c];
            const bool dac = c == 5 && chip->dac_enable;
            // A silent channel stays so for the run and is skipped: a key-on
            // restarts the phases it would have advanced. Under the DAC,
            // channel 6's operators run on unheard (pan_acc[0] is never mixed).
            if (!channel_silent(ch)) kChannelRoutines[ch.algorithm & 7](ch, pan_acc[dac ? 0 : ch.pan & 3], run);
            if (dac)
                for (int i = 0; i < run; ++i) pan_acc[ch.pan & 3][i] += chip->dac_value;
        }
        for (int i = 0; i < run; ++i) {
            left[done + i] = static_cast<int16_t>(pan_acc[3][i] + pan_acc[2][i]);
            right[done + i] = static_cast<int16_t>(pan_acc[3][i] + pan_acc[1][i]);
        }
        fm::timer_a_step(*chip, run);
        lfo_advance(*chip, run);
        done += run;
    }
    fm::timer_b_step(*chip, n);
}
