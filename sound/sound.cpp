// Sound production in step with emulated time: the FM chip's samples and the
// PSG's integrated output, made whenever the chips are touched and at the
// lines' and frames' ends, into one of two frame buffers (one is being
// filled while the other holds the last finished frame).
#include "sound/sound.h"
#include "base/machine_state.h"
#include "sound/psg.h"
#include "sound/ym2612.h"

namespace {
constexpr int kChips = 3;
// Used when the frame timing has not been filled (the VDP, which starts
// before sound, fills it; sound alone, as in tests, must not divide by 0).
constexpr int kMasterClock = 53693100;
// Lines wait for this many samples before they are made.
constexpr int32_t kBatch = 64 * kFmMasterPerSample;
// A gap longer than this (only a state from elsewhere can make one) is
// skipped rather than filled.
constexpr int32_t kLongestGap = 2 * 313 * 3420;

struct frame_samples {
    int16_t left[kSoundFrameCapacity];
    int16_t right[kSoundFrameCapacity];
    int16_t psg[kSoundFrameCapacity];
    int count;
    psg_change changes[4];
    int change_count;
};
frame_samples buffers[2];
int filling = 0;       // the buffer being filled
int published = -1;   // the finished frame's buffer
bool timed = false;
// Samples dropped when a frame overflows its buffer (fed from a broken state).
int16_t scratch[2][kSoundFrameCapacity];

int master_clock() { return frame_timing.master_clock > 0 ? frame_timing.master_clock : kMasterClock; }

// Makes the samples whose periods end by master clock `to`.
void advance_to(int32_t to) {
    fm_chip& fm = machine.fm;
    // Times from a state from elsewhere may be anything: far off (either
    // way) is not a gap a running machine leaves.
    const int64_t psg_gap = static_cast<int64_t>(to) - psg_state.pos;
    if (psg_gap > kLongestGap || psg_gap < -kLongestGap) psg_state.pos = fm.master_pos;
    int64_t gap = static_cast<int64_t>(to) - fm.master_pos;
    if (gap <= 0 && gap >= -kLongestGap) return;
    if (gap > kLongestGap || gap < -kLongestGap) {
        // Not a gap a running machine leaves: start again from here.
        fm.master_pos = to - kFmMasterPerSample;
        psg_state.pos = fm.master_pos;
        psg_state.bin_end = fm.master_pos + kFmMasterPerSample;
        psg_state.bin_acc = 0;
        gap = kFmMasterPerSample;
    }
    const int n = static_cast<int>(gap / kFmMasterPerSample);
    frame_samples& b = buffers[filling];
    const int room = kSoundFrameCapacity - b.count;
    const int kept = n < room ? n : room;
    if (n > 0) {
        ym2612_update(0, b.left + b.count, b.right + b.count, kept);
        for (int done = kept; done < n;) {
            const int part = n - done < kSoundFrameCapacity ? n - done : kSoundFrameCapacity;
            ym2612_update(0, scratch[0], scratch[1], part);
            done += part;
        }
        fm.master_pos += n * kFmMasterPerSample;
    }
    // The PSG integrates up to the moment itself: a change within a sample
    // period counts for its share of it.
    const int made = psg_advance(to, b.psg + b.count, kept);
    for (int i = made; i < kept; ++i) b.psg[b.count + i] = 0;   // both chips cover the same periods
    b.count += kept;
}
}  // namespace

int sound_init() {
    const int master = master_clock();
    // The chips live for the process; a later start-up in the same process
    // reuses them.
    if (ym2612_chip_count() == 0 && ym2612_init(kChips, master / 7, master / 7 / 144) != 0) return 1;
    timed = false;
    fm_chip& chip = *ym2612_chip(0);
    chip.clock = master / 7;
    chip.rate = master / 7 / 144;
    sound_reset();
    timed = true;
    return 0;
}

void sound_stop() { timed = false; }
bool sound_timed() { return timed; }

void sound_reset() {
    const bool was_timed = timed;
    timed = false;   // a reset starts time afresh: nothing to catch up
    if (fm_chip* chip = ym2612_chip(0); chip != nullptr) {   // created by sound_init
        chip->clock = master_clock() / 7;
        chip->rate = chip->clock / 144;
        ym2612_reset(0);
        chip->master_pos = 0;
        chip->busy_until = 0;
    }
    psg_reset(0);
    for (frame_samples& b : buffers) b.count = 0;
    filling = 0;
    published = -1;
    timed = was_timed;
}

int32_t sound_now() {
    return static_cast<int32_t>(cpu68k_clocks * kMasterPer68k - frame_timing.origin);
}

void sound_catch_up() {
    if (timed) advance_to(sound_now());
}

void sound_line() {
    // Samples are made before every write and read, so when the rest are
    // made does not change them: in batches, which is cheaper.
    const int32_t line_end = (frame_timing.line + 1) * frame_timing.master_per_line;
    if (line_end - machine.fm.master_pos >= kBatch) advance_to(line_end);
}

void sound_frame() {
    const int32_t frame_end = frame_timing.lines_per_frame * frame_timing.master_per_line;
    advance_to(frame_end);
    // Times count from the next frame's line 0 from here on.
    fm_chip& fm = machine.fm;
    fm.master_pos -= frame_end;
    fm.busy_until = static_cast<int64_t>(fm.busy_until) - frame_end < 0 ? 0 : fm.busy_until - frame_end;
    psg_rebase(frame_end);
    frame_samples& done = buffers[filling];
    done.change_count = psg_flush(done.changes);
    published = filling;
    filling ^= 1;
    buffers[filling].count = 0;
}

sound_block sound_published() {
    sound_block out{};
    out.rate = sound_rate();
    if (published < 0) return out;
    const frame_samples& b = buffers[published];
    out.fm_left = b.left;
    out.fm_right = b.right;
    out.psg = b.psg;
    out.samples = b.count;
    out.tone_changes = b.changes;
    out.tone_change_count = b.change_count;
    return out;
}

double sound_rate() { return master_clock() / 1008.0; }
