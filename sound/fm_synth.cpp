// FM synthesis: the phase steps of changed channels (frequency, detune,
// multiple and the LFO's vibrato), the operators' output from the log-sine
// and exponent tables under the envelope's attenuation, the eight connection
// algorithms in the chip's operator order (1, 3, 2, 4: a modulator computed
// later in the sample is heard from the sample before), operator 1's
// feedback, each channel's 14-bit sum and 9-bit DAC level with the ladder
// steps, panning, the DAC channel, CSM key release and ym2612_update.
// Samples are made a run at a time: the LFO's steps within the run, each
// operator's attenuation and phase rows (the envelope worked on its ticks
// only), then the channels two at a time (their long chains of lookups
// overlap), integer lookups and additions only.
#include "sound/ym2612.h"
#include <utility>

namespace {
// Samples rendered per pass over the channels.
constexpr int kRun = 96;

// A channel's operators over a run, in register order: each sample's 10-bit
// phase and total attenuation. One block per channel keeps the synthesis
// loop on one base pointer.
struct channel_rows {
    uint32_t phase[4][kRun];
    int16_t att[4][kRun];
};
channel_rows rows[6];
// The level every entry of an attenuation row holds, or -1 when they differ:
// a steady operator's row is filled once, not every run.
int32_t row_level[6][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1},
                           {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
int32_t acc_left[kRun];
int32_t acc_right[kRun];
// The moving tremolo per sample at each depth (AMS 1-3), in 4 x attenuation steps.
int16_t tremolo[4][kRun];

bool ladder_on = true;

// A channel's level as one side of the output hears it, by ladder (off,
// on), heard (panned off, on) and the channel's sum >> 5 + 1024: the DAC
// clips it to 9 bits (-256..255).
struct dac_tables {
    int16_t level[2][2][2048];
};

constexpr dac_tables make_dac_tables() {
    dac_tables t{};
    for (int u = 0; u < 2048; ++u) {
        const int v = u < 1024 - 256 ? -256 : u > 1024 + 255 ? 255 : u - 1024;
        const int sign_step = v >= 0 ? kFmLadderStep : -kFmLadderStep;
        t.level[0][0][u] = 0;
        t.level[0][1][u] = static_cast<int16_t>(v);
        // The ladder: the DAC holds the sign apart from the magnitude, and
        // even a channel panned off leaves its sign's step on that side.
        t.level[1][0][u] = static_cast<int16_t>(sign_step);
        t.level[1][1][u] = static_cast<int16_t>(v >= 0 ? v + sign_step : v + 1 + sign_step);
    }
    return t;
}
constexpr dac_tables kDac = make_dac_tables();

// Vibrato in frequency-number units for frequency-number bit 9, by depth and
// step of the quarter wave; the other bits scale it by their weight.
constexpr int32_t kVibrato[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},    {0, 0, 0, 0, 1, 1, 1, 1},    {0, 0, 0, 1, 1, 1, 2, 2},
    {0, 0, 1, 1, 2, 2, 3, 3},    {0, 0, 1, 2, 2, 2, 3, 4},    {0, 0, 2, 3, 4, 4, 5, 6},
    {0, 0, 4, 6, 8, 8, 10, 12},  {0, 0, 8, 12, 16, 16, 20, 24},
};
// Tremolo depth by AMS: right shift of the LFO's attenuation.
constexpr int kAmsShift[4] = {8, 3, 1, 0};

// The phase step (bits 31-12) of a block << 11 | frequency number.
// pm: the LFO's vibrato position (0-31).
uint32_t phase_step(int32_t fn_block, int32_t kc, const fm_operator& op, int pms, int32_t pm) {
    const int32_t fn = fn_block & 0x7FF;
    const int32_t block = fn_block >> 11;
    // The frequency number doubled, moved by the vibrato in half steps.
    int32_t fn2 = fn << 1;
    if (pms != 0) {
        int32_t q = pm & 7;
        if (pm & 8) q = 7 - q;
        const int32_t offset = (kVibrato[pms][q] * (fn & 0x7F0)) >> 8;
        fn2 += (pm & 16) ? -offset : offset;
    }
    const int32_t d = fm::kDetune[op.dt & 3][kc];
    int32_t base = ((fn2 << block) >> 2) + ((op.dt & 4) ? -d : d);
    base &= 0x1FFFF;   // the detuned step wraps at 17 bits
    const uint32_t step = op.mul == 0 ? static_cast<uint32_t>(base) >> 1 : static_cast<uint32_t>(base * op.mul);
    return (step & 0xFFFFF) << 12;
}

// The frequency an operator plays: its channel's, or for operators 1-3 of
// channel 3 in its special modes their own (operator 1 A9/AD, operator 2
// AA/AE, operator 3 A8/AC).
inline int32_t operator_fn_block(const fm_chip& chip, int c, int slot) {
    if (c == 2 && (chip.mode & 0xC0) != 0 && slot != 3) return chip.ch3_fn_block[slot == 0 ? 1 : slot == 2 ? 2 : 0];
    return chip.channels[c].fn_block;
}

// Steps of all four operators of a channel from its frequency.
void recalculate(fm_chip& chip, int c) {
    fm_channel& ch = chip.channels[c];
    for (int slot = 0; slot < 4; ++slot) {
        fm_operator& op = ch.op[slot];
        const int32_t fn_block = operator_fn_block(chip, c, slot);
        op.kc = fm::key_code(fn_block);
        op.inc = phase_step(fn_block, op.kc, op, ch.pms, chip.lfo_pm);
    }
    ch.dirty = 0;
}

// The LFO over a run: where it steps, and the tremolo and vibrato position
// from each of those samples on (segment 0 from the run's start).
struct lfo_run {
    int count;                 // segments
    int start[kRun + 1];
    int32_t am[kRun + 1];
    int32_t pm[kRun + 1];
    bool am_moves, pm_moves;   // whether they change within the run
};
lfo_run lfo;

// Steps the chip's LFO through n samples, noting each step in lfo: a step
// comes when a sample completes its period, and holds from the next sample.
void lfo_through(fm_chip& chip, int n) {
    lfo.count = 1;
    lfo.start[0] = 0;
    lfo.am[0] = chip.lfo_am;
    lfo.pm[0] = chip.lfo_pm;
    lfo.am_moves = lfo.pm_moves = false;
    if (chip.lfo_period == 0) return;
    // A loaded state's count past its period steps after one sample.
    int at = chip.lfo_period - chip.lfo_count;
    if (at < 1) at = 1;
    int last = -1;
    for (; at <= n; at += chip.lfo_period) {
        chip.lfo_step = (chip.lfo_step + 1) & 127;
        const int32_t s = chip.lfo_step;
        chip.lfo_am = (s < 64 ? s : 127 - s) * 2;
        chip.lfo_pm = s >> 2;
        last = at;
        if (at == n) break;   // heard from the next run on
        lfo.am_moves |= chip.lfo_am != lfo.am[lfo.count - 1];
        lfo.pm_moves |= chip.lfo_pm != lfo.pm[lfo.count - 1];
        lfo.start[lfo.count] = at;
        lfo.am[lfo.count] = chip.lfo_am;
        lfo.pm[lfo.count] = chip.lfo_pm;
        ++lfo.count;
    }
    chip.lfo_count = last >= 0 ? n - last : chip.lfo_count + n;
}

inline int32_t operator_output(uint32_t phase, int32_t mod, int16_t att) {
    return fm::level[fm::wave[(phase + static_cast<uint32_t>(mod)) & 0x3FF] + static_cast<uint32_t>(static_cast<uint16_t>(att))];
}

// A channel's synthesis over a run: its operators' last outputs held in
// registers, one sample at a time. The algorithm is a template argument so
// every connection is fixed at compile time.
template <int Alg>
struct voice {
    fm_channel& ch;
    const channel_rows& r;
    int32_t f0, y1, y2, y3, y4;
    int32_t fb_scale;   // operator 1 hears the sum of its last two outputs, 2^(10 - FB) down

    voice(fm_channel& c, const channel_rows& rows)
        : ch(c), r(rows), f0(c.op[0].out_prev), y1(c.op[0].out), y2(c.op[2].out), y3(c.op[1].out),
          y4(c.op[3].out), fb_scale(c.feedback != 0 ? 1 << c.feedback : 0) {}

    // Sample i's 9-bit level, offset by 1024 (the DAC tables clip it).
    inline uint32_t sample(int i) {
        const int32_t m1 = ((f0 + y1) * fb_scale) >> 10;
        f0 = y1;
        y1 = operator_output(r.phase[0][i], m1, r.att[0][i]);
        int32_t m3 = 0;
        if constexpr (Alg == 0 || Alg == 2) m3 = y2;
        else if constexpr (Alg == 1) m3 = y1 + y2;
        else if constexpr (Alg == 5) m3 = y1;
        y3 = operator_output(r.phase[1][i], m3 >> 1, r.att[1][i]);
        int32_t m2 = 0;
        if constexpr (Alg == 0 || Alg == 3 || Alg == 4 || Alg == 5 || Alg == 6) m2 = y1;
        y2 = operator_output(r.phase[2][i], m2 >> 1, r.att[2][i]);
        int32_t m4 = 0;
        if constexpr (Alg == 0 || Alg == 1 || Alg == 4) m4 = y3;
        else if constexpr (Alg == 2) m4 = y1 + y3;
        else if constexpr (Alg == 3) m4 = y2 + y3;
        else if constexpr (Alg == 5) m4 = y1;
        y4 = operator_output(r.phase[3][i], m4 >> 1, r.att[3][i]);
        int32_t sum = y4;
        if constexpr (Alg >= 4) sum += y2;
        if constexpr (Alg >= 5) sum += y3;
        if constexpr (Alg == 7) sum += y1;
        // The accumulator's 14 bits, of which the DAC takes the top 9.
        return static_cast<uint32_t>(sum + 32768) >> 5;
    }

    void store() {
        ch.op[0].out_prev = f0, ch.op[0].out = y1, ch.op[2].out = y2, ch.op[1].out = y3, ch.op[3].out = y4;
    }
};

// One channel's samples [0, n), their DAC levels added to the run's sums.
template <int A>
void render_one(fm_channel& ca, const channel_rows& ra, const int16_t* la, const int16_t* pa, int n) {
    voice<A> a(ca, ra);
    for (int i = 0; i < n; ++i) {
        const uint32_t va = a.sample(i);
        acc_left[i] += la[va];
        acc_right[i] += pa[va];
    }
    a.store();
}

// Two channels at once: their samples' long chains of lookups overlap.
template <int A, int B>
void render_two(fm_channel& ca, const channel_rows& ra, const int16_t* la, const int16_t* pa, fm_channel& cb,
                const channel_rows& rb, const int16_t* lb, const int16_t* pb, int n) {
    voice<A> a(ca, ra);
    voice<B> b(cb, rb);
    for (int i = 0; i < n; ++i) {
        const uint32_t va = a.sample(i);
        const uint32_t vb = b.sample(i);
        acc_left[i] += la[va] + lb[vb];
        acc_right[i] += pa[va] + pb[vb];
    }
    a.store();
    b.store();
}

using render_one_routine = void (*)(fm_channel&, const channel_rows&, const int16_t*, const int16_t*, int);
using render_two_routine = void (*)(fm_channel&, const channel_rows&, const int16_t*, const int16_t*, fm_channel&,
                                    const channel_rows&, const int16_t*, const int16_t*, int);

template <int A, int... B>
constexpr std::array<render_two_routine, 8> two_row(std::integer_sequence<int, B...>) {
    return {render_two<A, B>...};
}
template <int... A>
constexpr std::array<std::array<render_two_routine, 8>, 8> two_table(std::integer_sequence<int, A...>) {
    return {two_row<A>(std::make_integer_sequence<int, 8>())...};
}
constexpr auto kRenderTwo = two_table(std::make_integer_sequence<int, 8>());
constexpr render_one_routine kRenderOne[8] = {render_one<0>, render_one<1>, render_one<2>, render_one<3>,
                                              render_one<4>, render_one<5>, render_one<6>, render_one<7>};

// A channel whose every operator is released to silence stays so until a
// key-on (which restarts the phases it would have advanced).
inline bool parked(const fm_channel& ch) {
    for (const fm_operator& op : ch.op)
        if (op.key != 0 || op.eg_state != FM_EG_RELEASE || op.att != 0x3FF) return false;
    return true;
}

// Phases p + inc, p + 2 inc, ... (10 bits) into phase[0..n). Returns the
// phase after the last. (Kept as the plain recurrence: GCC 12 at -O3 gets
// hand-made vector lanes of this loop wrong.)
inline uint32_t phase_fill(uint32_t* phase, uint32_t p, uint32_t inc, int n) {
    for (int i = 0; i < n; ++i) {
        p += inc;
        phase[i] = p >> 22;
    }
    return p;
}

// The operator's 10-bit phase for each sample of the run; where an SSG
// repeat restarts it (marked in att), from 0 again; with vibrato (fn_block
// and pms given) its step follows each LFO segment's position.
void phase_run(fm_operator& op, uint32_t* phase, int16_t* att, int n, bool restarts, int32_t fn_block = -1,
               int pms = 0) {
    uint32_t p = op.phase;
    if (restarts) {
        int segment = 1;
        uint32_t inc = op.inc;
        for (int i = 0; i < n; ++i) {
            if (fn_block >= 0 && segment < lfo.count && i == lfo.start[segment]) {
                inc = phase_step(fn_block, op.kc, op, pms, lfo.pm[segment++]);
                op.inc = inc;
            }
            if (att[i] & fm::kPhaseRestart) {
                att[i] = static_cast<int16_t>(att[i] & ~fm::kPhaseRestart);
                p = 0;
            }
            p += inc;
            phase[i] = p >> 22;
        }
        op.phase = p;
        return;
    }
    if (fn_block < 0) {
        op.phase = phase_fill(phase, p, op.inc, n);
        return;
    }
    // Each LFO segment at its own step.
    for (int k = 0; k < lfo.count; ++k) {
        const int end = k + 1 < lfo.count ? lfo.start[k + 1] : n;
        if (k > 0 && lfo.pm[k] != lfo.pm[k - 1]) op.inc = phase_step(fn_block, op.kc, op, pms, lfo.pm[k]);
        p = phase_fill(phase + lfo.start[k], p, op.inc, end - lfo.start[k]);
    }
    op.phase = p;
}

// Samples of this call that timer A lets run before its next step can
// change channel 3 (an overflow in CSM mode keys it).
int samples_before_timer_a(const fm_chip& chip, int limit) {
    if (!(chip.mode & 1) || (chip.mode & 0xC0) != 0x80) return limit;
    return chip.timer_a_counter < limit ? (chip.timer_a_counter > 0 ? chip.timer_a_counter : 1) : limit;
}

// n samples of the whole chip into left and right.
void run_chip(fm_chip& chip, int16_t* left, int16_t* right, int n) {
    for (int c = 0; c < 6; ++c)
        if (chip.channels[c].dirty) recalculate(chip, c);
    lfo_through(chip, n);
    if (lfo.am_moves)
        for (int d = 1; d < 4; ++d)
            for (int k = 0; k < lfo.count; ++k) {
                const int end = k + 1 < lfo.count ? lfo.start[k + 1] : n;
                const auto v = static_cast<int16_t>(4 * (lfo.am[k] >> kAmsShift[d]));
                for (int i = lfo.start[k]; i < end; ++i) tremolo[d][i] = v;
            }
    for (int i = 0; i < n; ++i) acc_left[i] = acc_right[i] = 0;
    const int first = chip.eg_wait;
    const int ladder = ladder_on ? 1 : 0;
    const int16_t* silent = kDac.level[0][0];
    // The sounding channels, with the tables their sides hear them through.
    int active[6];
    const int16_t* heard[6][2];
    int count = 0;
    for (int c = 0; c < 6; ++c) {
        fm_channel& ch = chip.channels[c];
        const bool dac = c == 5 && chip.dac_enable;
        const int16_t* lt = kDac.level[ladder][(ch.pan >> 1) & 1];
        const int16_t* rt = kDac.level[ladder][ch.pan & 1];
        if (!parked(ch)) {
            const int shift = kAmsShift[ch.ams & 3];
            const bool am_moves = lfo.am_moves && shift < 8;
            const bool pm_moves = lfo.pm_moves && ch.pms != 0;
            channel_rows& r = rows[c];
            for (int slot = 0; slot < 4; ++slot) {
                fm_operator& op = ch.op[slot];
                // A moving tremolo is added after the envelope's row is made.
                const bool tremolo_row = am_moves && op.am_on;
                const int32_t am = tremolo_row ? 0 : lfo.am[0] >> shift;
                const int32_t level = fm::eg_run(op, am, chip.eg_counter, first, n, r.att[slot]);
                if (level >= 0 && (row_level[c][slot] != level || tremolo_row)) {
                    for (int16_t& a : r.att[slot]) a = static_cast<int16_t>(level);
                    row_level[c][slot] = level;
                } else if (level < 0) {
                    row_level[c][slot] = -1;
                }
                phase_run(op, r.phase[slot], r.att[slot], n, level == fm::kEgRestarts,
                          pm_moves ? operator_fn_block(chip, c, slot) : -1, ch.pms);
                if (tremolo_row) {
                    // Total attenuation: (envelope + TL + AM) at most 1023, in 4x steps.
                    int16_t* a = r.att[slot];
                    const int16_t* t = tremolo[ch.ams & 3];
                    for (int i = 0; i < n; ++i) {
                        const int16_t v = static_cast<int16_t>(a[i] + t[i]);
                        a[i] = v < 4092 ? v : static_cast<int16_t>(4092);
                    }
                    row_level[c][slot] = -1;
                }
            }
            // Under the DAC, channel 6's operators run on unheard.
            active[count] = c;
            heard[count][0] = dac ? silent : lt;
            heard[count][1] = dac ? silent : rt;
            ++count;
        } else {
            for (fm_operator& op : ch.op) op.out = op.out_prev = 0;
        }
        // A silent channel's level, or the DAC's, for the whole run.
        if (dac || parked(ch)) {
            const int32_t u = 1024 + (dac ? chip.dac_value : 0);
            for (int i = 0; i < n; ++i) acc_left[i] += lt[u];
            for (int i = 0; i < n; ++i) acc_right[i] += rt[u];
        }
    }
    int k = 0;
    for (; k + 1 < count; k += 2) {
        fm_channel& a = chip.channels[active[k]];
        fm_channel& b = chip.channels[active[k + 1]];
        kRenderTwo[a.algorithm & 7][b.algorithm & 7](a, rows[active[k]], heard[k][0], heard[k][1], b,
                                                     rows[active[k + 1]], heard[k + 1][0], heard[k + 1][1], n);
    }
    if (k < count) {
        fm_channel& a = chip.channels[active[k]];
        kRenderOne[a.algorithm & 7](a, rows[active[k]], heard[k][0], heard[k][1], n);
    }
    for (int i = 0; i < n; ++i) {
        left[i] = static_cast<int16_t>(acc_left[i]);
        right[i] = static_cast<int16_t>(acc_right[i]);
    }
    // Steps made for an earlier vibrato position are made again.
    if (chip.lfo_pm != lfo.pm[0])
        for (fm_channel& ch : chip.channels)
            if (ch.pms != 0) fm::mark(ch);
    // The envelope clock: the ticks at samples first, first + 3, ... of the run.
    const int ticks = n > first ? (n - first + 2) / 3 : 0;
    chip.eg_counter += static_cast<uint32_t>(ticks);
    chip.eg_wait = first + 3 * ticks - n;
}
}  // namespace

void ym2612_set_ladder(bool on) { ladder_on = on; }
bool ym2612_ladder() { return ladder_on; }

void ym2612_update(int chip_number, int16_t* left, int16_t* right, int n) {
    fm_chip* chip = ym2612_chip(chip_number);
    if (chip == nullptr || n <= 0) return;
    // A loaded state may hold any wait: at most the 3 samples of a tick.
    if (chip->eg_wait < 0 || chip->eg_wait > 2) chip->eg_wait = 0;

    // A run ends where a timer A overflow may key channel 3 or a CSM key-on
    // is released, so every sample sees the same state as when the chip is
    // run sample by sample.
    int done = 0;
    while (done < n) {
        int run = n - done < kRun ? n - done : kRun;
        run = samples_before_timer_a(*chip, run);
        if (chip->csm_keyed) run = 1;
        run_chip(*chip, left + done, right + done, run);
        if (chip->csm_keyed) {
            // CSM keys channel 3 for one sample; a register key-on holds on.
            chip->csm_keyed = 0;
            for (fm_operator& op : chip->channels[2].op) fm::key_off(op, FM_KEY_CSM);
        }
        fm::timer_a_step(*chip, run);
        done += run;
    }
    fm::timer_b_step(*chip, n);
}
