// The machine's sound on the host (see sound_out.h).
//
// Levels: a full-scale FM channel (9-bit output 255) is 4,590 in the 16-bit
// stream, so six at once stay below full scale; a PSG channel at full volume
// swings 0.3 of that either side, within the quarter to a third of an FM
// channel estimated for the console. The console's output capacitors remove
// any steady level (a high-pass at a few hertz), so switching a DAC resting
// away from its centre, or PSG channels, on and off cannot leave an offset.
#include "present/sound_out.h"
#include "machine/machine.h"
#include "platform/audio.h"
#include "platform/wav_file.h"
#include "present/mix_levels.h"
#include "present/osd.h"
#include "present/resample.h"
#include "present/tone.h"
#include "present/volume.h"
#include "sound/psg.h"
#include "sound/sound.h"
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

sound_choices sound_settings = {PSG_TO_STREAM, stream_default_rate, stream_default_latency_ms};

namespace {
constexpr int kToneRate = 22050;    // the separate wave-out device's rate
constexpr int kMaxOut = 4 * kSoundFrameCapacity;   // up to 192 kHz out of 52.8 kHz in

// One band-limited resampler from the FM chip's rate to the stream's.
struct resampler {
    stereo_resampler* state = nullptr;
    double in_rate = 0;
    int out_rate = 0;
};

// The steady level's remover: y = x - x' + r y'.
struct high_pass {
    float last_in = 0, last_out = 0;
    float run(float x, float r) {
        last_out = x - last_in + r * last_out;
        last_in = x;
        return last_out;
    }
};

struct capture {
    bool on = false;
    resampler rs;
    std::vector<int16_t> frames;   // interleaved stereo
};

resampler stream_rs;
capture captures[2];
high_pass fm_hp[2], psg_hp;
bool psg_in_stream = true;
bool splice_next = false;
bool fade_in_next = false, fade_out_next = false;
int out_rate = stream_default_rate;
bool fast = false;

float mix_in[2 * kSoundFrameCapacity];
int16_t backwards[3][kSoundFrameCapacity];   // left, right, PSG
float fm_in[2 * kSoundFrameCapacity];
float psg_in[2 * kSoundFrameCapacity];
float resampled[2 * kMaxOut];
int16_t out16[2 * kMaxOut];

void release(resampler& r) {
    if (r.state != nullptr) resampler_destroy(r.state);
    r = resampler{};
}

// Ready for in_rate to rate; false when the ratio is out of range.
bool prepare(resampler& r, double in_rate, int rate) {
    if (r.state != nullptr && r.in_rate == in_rate && r.out_rate == rate) return true;
    release(r);
    // The ratio exactly: in_rate is master / 1008.
    const auto master = static_cast<uint32_t>(std::lround(in_rate * 1008));
    r.state = resampler_create(master, 1008u, static_cast<uint32_t>(rate));
    if (r.state == nullptr) return false;
    r.in_rate = in_rate;
    r.out_rate = rate;
    return true;
}

// Resamples n stereo frames into out16; returns the frames made.
int resample(resampler& r, const float* in, int n) {
    const int out_len = resampler_process(r.state, in, n, resampled, kMaxOut);
    for (int i = 0; i < 2 * out_len; ++i) {
        // Limited, then rounded to the nearest (even on a tie) as nearbyint
        // does: where floats are evaluated as floats, adding and taking away
        // 1.5 x 2^23 rounds in the register without a library call.
        float v = resampled[i];
        v = v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v;
#if FLT_EVAL_METHOD == 0
        v = (v + 12582912.0f) - 12582912.0f;
#else
        v = std::nearbyint(v);
#endif
        out16[i] = static_cast<int16_t>(v);
    }
    return out_len;
}

void capture_chip(capture& c, double in_rate, const float* in, int n) {
    if (!c.on || !prepare(c.rs, in_rate, out_rate)) return;
    const int made = resample(c.rs, in, n);
    c.frames.insert(c.frames.end(), out16, out16 + 2 * made);
}

// Fades n stereo frames in over their first `ramp` frames and out over their last.
void fade_edges(int16_t* frames, int n, int ramp, bool in = true, bool out = true) {
    if (ramp > n / 2) ramp = n / 2;
    for (int i = 0; i < ramp; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(ramp);
        for (int c = 0; c < 2; ++c) {
            if (in) frames[2 * i + c] = static_cast<int16_t>(frames[2 * i + c] * g);
            if (out) frames[2 * (n - 1 - i) + c] = static_cast<int16_t>(frames[2 * (n - 1 - i) + c] * g);
        }
    }
}

bool parse_int(const char* text, int lo, int hi, int* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}
}  // namespace

bool sound_parse_psg_output(const char* text, int* out) {
    static constexpr const char* kNames[3] = {"stream", "wave", "midi"};
    for (int k = 0; k < 3; ++k)
        if (std::strcmp(text, kNames[k]) == 0) {
            *out = k;
            return true;
        }
    return false;
}

bool sound_settings_from_environment() {
    bool ok = true;
    if (const char* v = std::getenv("VELMORA_PSG_OUTPUT"); v != nullptr)
        ok = sound_parse_psg_output(v, &sound_settings.psg_output) && ok;
    if (const char* v = std::getenv("VELMORA_AUDIO_RATE"); v != nullptr)
        ok = parse_int(v, 8000, 192000, &sound_settings.rate) && ok;
    if (const char* v = std::getenv("VELMORA_AUDIO_LATENCY"); v != nullptr)
        ok = parse_int(v, 10, stream_longest_latency_ms, &sound_settings.latency_ms) && ok;
    return ok;
}

void sound_out_start(plat_window* window) {
    // Keyboard focus stays with the main window: the audio layer never takes it.
    const int rate = stream_open(window, sound_settings.rate, sound_settings.latency_ms);
    out_rate = rate != 0 ? rate : sound_settings.rate;
    if (rate == 0 && window != nullptr) {
        std::fprintf(stderr, "velmora: no sound device could be opened; the game runs silent\n");
        osd_queue("No sound device: the game runs silent");
    }
    fm_hp[0] = fm_hp[1] = psg_hp = high_pass{};
    splice_next = true;   // the chips' resting level (the FM DAC's is not 0) starts without a thump
    psg_in_stream = sound_settings.psg_output == PSG_TO_STREAM;
    if (!psg_in_stream) {
        // Below 8192 Hz the tone output tries MIDI first.
        tone_init(sound_settings.psg_output == PSG_TO_MIDI ? 4000 : kToneRate, 72);
    }
}

void sound_out_frame(const machine_frame& frame) {
    if (!psg_in_stream) {
        for (int i = 0; i < frame.tone_change_count; ++i) {
            const psg_change& c = frame.tone_changes[i];
            tone_set_voice(c.channel, c.frequency, c.volume);
        }
        tone_frame();   // the headless wave device's clock
    }
    const bool wanted = stream_wanted();
    if (frame.left == nullptr || frame.samples <= 0) return;
    if (!wanted && !captures[0].on && !captures[1].on) return;   // nobody hears or keeps it
    const int n = frame.samples < kSoundFrameCapacity ? frame.samples : kSoundFrameCapacity;
    const double rate = frame.sample_rate;
    const float r = static_cast<float>(std::exp(-2 * M_PI * kHighPassHz / rate));
    if (splice_next) {
        // The filters take the new first sample as their last input: their
        // output goes on from where it was, and the new level fades in as a
        // steady offset they remove.
        splice_next = false;
        psg_hp.last_in = frame.psg[0] * kPsgGain;
        fm_hp[0].last_in = frame.left[0] * kFmGain;
        fm_hp[1].last_in = frame.right[0] * kFmGain;
    }

    // Each chip alone (its steady level removed), and the mix; the chips
    // alone are kept only while captured.
    const bool alone = captures[0].on || captures[1].on;
    for (int i = 0; i < n; ++i) {
        const float p = psg_hp.run(frame.psg[i] * kPsgGain, r);
        const float fl = fm_hp[0].run(frame.left[i] * kFmGain, r);
        const float fr = fm_hp[1].run(frame.right[i] * kFmGain, r);
        const float ps = psg_in_stream ? p : 0.0f;
        mix_in[2 * i] = fl + ps;
        mix_in[2 * i + 1] = fr + ps;
        if (!alone) continue;
        fm_in[2 * i] = fl;
        fm_in[2 * i + 1] = fr;
        psg_in[2 * i] = psg_in[2 * i + 1] = p;
    }
    capture_chip(captures[SOUND_CAPTURE_FM], rate, fm_in, n);
    capture_chip(captures[SOUND_CAPTURE_PSG], rate, psg_in, n);
    if (wanted && prepare(stream_rs, rate, out_rate)) {
        const int made = resample(stream_rs, mix_in, n);
        if (fade_in_next || fade_out_next) fade_edges(out16, made, out_rate / 1000, fade_in_next, fade_out_next);
        fade_in_next = fade_out_next = false;
        volume_apply(out16, made);
        if (!fast) {
            stream_write(out16, made);
        } else if (stream_queued() + made <= out_rate * sound_settings.latency_ms / 1000) {
            fade_edges(out16, made, out_rate / 1000);
            stream_write(out16, made);
        }
    }
}

void sound_out_frame_backwards(const machine_frame& frame, bool fade_out) {
    if (frame.left == nullptr || frame.samples <= 0) return;
    const int n = frame.samples < kSoundFrameCapacity ? frame.samples : kSoundFrameCapacity;
    for (int i = 0; i < n; ++i) {
        backwards[0][i] = frame.left[n - 1 - i];
        backwards[1][i] = frame.right[n - 1 - i];
        backwards[2][i] = frame.psg[n - 1 - i];
    }
    machine_frame reversed = frame;
    reversed.left = backwards[0];
    reversed.right = backwards[1];
    reversed.psg = backwards[2];
    reversed.samples = n;
    reversed.tone_change_count = 0;
    fade_out_next = fade_out;
    sound_out_frame(reversed);
}

void sound_out_fade_in() { fade_in_next = true; }

void sound_out_set_fast(bool on) { fast = on; }
void sound_out_splice() { splice_next = true; }

void sound_out_stop() {
    tone_shutdown();
    stream_close();
    release(stream_rs);
    for (capture& c : captures) release(c.rs);
}

void sound_out_capture(int which, bool on) {
    if (which < 0 || which > 1) return;
    capture& c = captures[which];
    if (on) {
        c.frames.clear();
        release(c.rs);
    }
    c.on = on;
}

bool sound_out_save_capture(int which, const char* path) {
    if (which < 0 || which > 1) return false;
    const capture& c = captures[which];
    return plat_wav_write(path, c.frames.data(), c.frames.size() / 2, 2, out_rate);
}
