// The PSG tone output (see tone.h): device choice at start, the MIDI path on
// the main thread, and tone_thread, which owns the voices and the wave-out
// buffers and refills each buffer the device hands back.
#include "present/tone.h"
#include "platform/platform.h"
#include "platform/thread_queue.h"
#include "platform/tone_devices.h"
#include <cmath>

// Written by the main thread and read by tone_thread, so it is atomic.
std::atomic<int> tone_mode{0};
std::array<tone_voice, kToneVoices> tone_voices{};
// Shift register for the noise voice; it must start nonzero, since zero only shifts to zero, so
// tone_init reseeds it to 1.
uint32_t noise_lfsr = 1;
std::array<tone_midi_cache, kToneVoices> tone_midi{};
std::array<tone_note, 4096> tone_note_table{};
plat_thread* tone_thread_handle = nullptr;
plat_wave_out* tone_wave_device = nullptr;
plat_midi_out* tone_midi_device = nullptr;

namespace {
// Wave path; after tone_init hands them over, only tone_thread touches these.
std::array<plat_wave_header, kToneBuffers> tone_headers{};
// One 8-bit buffer per header at the same index, so a header's place in tone_headers chooses its
// buffer.
std::array<std::array<uint8_t, kToneBufferSamples>, kToneBuffers> tone_buffers{};
// Sums of every voice for one buffer; refill clears each entry as it converts it, so the next
// buffer starts from zero.
std::array<int32_t, kToneBufferSamples> tone_mix{};

constexpr int kWaveFirstRate = 8192;    // below this rate MIDI is tried first
constexpr int kMidiProgram = 0x50;      // square lead
constexpr int kMidiChannels = 5;

// ---- MIDI (main thread) ----

void midi_send(int status, int d1, int d2) {
    // Packs the status and two data bytes into the low three bytes of one MIDI short message.
    plat_midi_short_message(tone_midi_device, static_cast<uint32_t>(status | (d1 << 8) | (d2 << 16)));
}

// Note 0 in the cache means nothing sounds, so a repeated note off sends nothing.
void midi_note_off(int c) {
    if (tone_midi[c].note == 0) return;
    midi_send(0x80 | c, tone_midi[c].note, 127);
    tone_midi[c].note = 0;
}

// Example: f = 440 gives k = 146, whose entry (the pitch of 439 Hz) is note 69 with bend 8178; v =
// 240 gives velocity 120.
void midi_set_voice(int c, int f, int v) {
    // The upper bound keeps k = f / 3 below 4096, inside tone_note_table.
    if (f < 9 || f >= 12288) f = 0;
    int vel = (v & 255) / 2;
    int k = f / 3;
    if (vel == 0 || k == 0) {
        midi_note_off(c);
        return;
    }
    const tone_note& n = tone_note_table[k];
    // A changed note is stopped before the volume and bend are sent, so the old note never sounds
    // at the new bend.
    if (tone_midi[c].note != n.note) midi_note_off(c);
    if (vel != tone_midi[c].volume) {
        midi_send(0xB0 | c, 7, vel & 0x7F);
        tone_midi[c].volume = vel;
    }
    if (n.bend != tone_midi[c].bend) {
        midi_send(0xE0 | c, n.bend & 0x7F, (n.bend >> 7) & 0x7F);
        tone_midi[c].bend = n.bend;
    }
    // Note 0, used by table entries below MIDI's range, is never started.
    if (n.note != tone_midi[c].note && n.note != 0) {
        midi_note_off(c);
        midi_send(0x90 | c, n.note, 127);
        tone_midi[c].note = n.note;
    }
}

bool open_midi() {
    if (plat_midi_open(&tone_midi_device, MIDI_MAPPER) != MMSYSERR_NOERROR) {
        tone_midi_device = nullptr;
        return false;
    }
    // Set before the reset and program changes, which go out on the device just opened.
    tone_mode = 1;
    plat_midi_reset(tone_midi_device);
    // A program change on each channel, one per voice.
    for (int ch = 0; ch < kMidiChannels; ++ch) midi_send(0xC0 | ch, kMidiProgram, 0);
    return true;
}

bool open_wave(int rate, int count) {
    if (count < 2) count = 2;
    if (count > kToneBuffers) count = kToneBuffers;
    for (plat_wave_header& h : tone_headers) h = plat_wave_header{};
    for (plat_wave_header& h : tone_headers) h.flags = WHDR_DONE;
    // The device opened below is given this thread's handle, so the thread must exist first.
    tone_thread_handle = plat_thread_create(tone_thread, nullptr);
    if (tone_thread_handle == nullptr || !plat_thread_set_time_critical(tone_thread_handle)) return false;
    plat_sleep(1000);   // let the thread reach its message loop
    const plat_wave_format format{1, 22050, 8, 22050, 1};
    if (plat_wave_open(&tone_wave_device, WAVE_MAPPER, format, tone_thread_handle) != MMSYSERR_NOERROR) {
        tone_wave_device = nullptr;
        return false;
    }
    tone_mode = rate;
    // Priming: each posted "done" makes refill fill and queue one buffer; after that the device
    // hands back each buffer it has played, keeping count buffers in flight.
    for (int i = 0; i < count; ++i)
        plat_thread_post(tone_thread_handle, MM_WOM_DONE, reinterpret_cast<uintptr_t>(tone_wave_device),
                         reinterpret_cast<intptr_t>(&tone_headers[i]));
    return true;
}

// ---- synthesis (tone_thread) ----

void mix_square(tone_voice& voice, uint32_t step) {
    // A sample that straddles an edge gets 0, halfway between the two levels.
    for (int32_t& sum : tone_mix) {
        uint32_t next = voice.phase + step;
        bool was_high = (voice.phase & 0x8000) != 0;
        bool is_high = (next & 0x8000) != 0;
        int32_t value = was_high && is_high ? 32767 : (was_high || is_high ? 0 : -32767);
        sum += value * voice.volume;
        voice.phase = next;
    }
}

void mix_noise(tone_voice& voice, uint32_t step) {
    for (int32_t& sum : tone_mix) {
        voice.phase += step;
        // Each full cycle of the phase clocks the shift register one step; its low bit is the
        // output.
        if (voice.phase >= 0x10000) {
            noise_lfsr <<= 1;
            voice.phase &= 0xFFFF;
            if (noise_lfsr & 0x80000000u) noise_lfsr ^= 0x08000001u;
        }
        int32_t value = (noise_lfsr & 1) ? 32767 : -32767;
        sum += value * voice.volume;
    }
}

void refill(plat_wave_out* dev, plat_wave_header* h) {
    int mode = tone_mode.load(std::memory_order_relaxed);
    // Off (0) and MIDI (1) fall below this; once tone_shutdown clears the mode, buffers handed
    // back during the close are not queued again.
    if (mode < kWaveFirstRate) return;
    // Only our own headers come back; anything else is not ours to write.
    uintptr_t first = reinterpret_cast<uintptr_t>(tone_headers.data());
    uintptr_t at = reinterpret_cast<uintptr_t>(h);
    // The header's index comes from its distance from the array's start; an address before the
    // array or between entries is ignored.
    if (at < first || (at - first) % sizeof(plat_wave_header) != 0) return;
    size_t b = (at - first) / sizeof(plat_wave_header);
    if (b >= tone_headers.size()) return;
    for (tone_voice& voice : tone_voices) {
        if (voice.frequency == 0 || voice.volume == 0 || voice.waveform == 0) continue;
        // 16.16 step per sample: 440 Hz at 22050 gives (440 << 16) / 22050 = 1307, one cycle of
        // 0x10000 in about 50 samples.
        uint32_t step = (static_cast<uint32_t>(voice.frequency) << 16) / static_cast<uint32_t>(mode);
        if (voice.waveform == TONE_NOISE) mix_noise(voice, step);
        else mix_square(voice, step);
    }
    std::array<uint8_t, kToneBufferSamples>& out = tone_buffers[b];
    for (int i = 0; i < kToneBufferSamples; ++i) {
        // Five voices of at most 32767 * 255 each, divided by five and by 65536, lie within ±127;
        // adding 128 gives unsigned samples 1 to 255.
        out[i] = static_cast<uint8_t>(((tone_mix[i] / kToneVoices) / 256) / 256 + 128);
        tone_mix[i] = 0;
    }
    // The header is unprepared before its fields change and prepared again before the write; if
    // prepare fails the buffer is not written.
    plat_wave_unprepare(dev, h);
    h->data = out.data();
    h->length = kToneBufferSamples;
    h->flags = 0;
    h->loops = 0;
    if (plat_wave_prepare(dev, h) == MMSYSERR_NOERROR) plat_wave_write(dev, h);
}

void set_voice(uintptr_t channel, intptr_t param) {
    if (channel >= tone_voices.size()) return;
    tone_voice& voice = tone_voices[channel];
    // Unpacks tone_set_voice's (f << 8) + v.
    int f = static_cast<int>(param >> 8);
    voice.volume = static_cast<int>(param & 255);
    // Frequencies above half the wave rate (11025 Hz at 22050) are silenced.
    voice.frequency = f > tone_mode.load(std::memory_order_relaxed) / 2 ? 0 : f;
}
}  // namespace

void tone_note_table_fill() {
    for (int k = 0; k < static_cast<int>(tone_note_table.size()); ++k) {
        // Entry k stands for 3k + 1 Hz; m is its fractional MIDI note, 69 being 440 Hz.
        double m = 69.0 + 12.0 * std::log2((3.0 * k + 1.0) / 440.0);
        int note = static_cast<int>(std::floor(m + 0.5));
        // The remainder m - note, within half a semitone, scaled by 8192 / 24 around the centre
        // 8192.
        int bend = static_cast<int>(8191.9 + (m - note) * 8192.0 / 24.0);
        // Entries below 36 are never reached; keep their notes in MIDI's range.
        tone_note_table[k].note = static_cast<uint8_t>(note < 0 ? 0 : (note > 127 ? 127 : note));
        tone_note_table[k].bend = static_cast<uint16_t>(bend);
    }
}

int tone_init(int rate, int count) {
    // A second call first closes whatever the first one opened.
    tone_shutdown();
    tone_mode = 0;
    noise_lfsr = 1;
    // Rate 0 leaves everything off, so every tone_set_voice call is ignored.
    if (rate == 0) return 1;
    tone_note_table_fill();
    for (tone_voice& voice : tone_voices) voice = tone_voice{0, 0, 0, TONE_SQUARE};
    tone_voices[3].waveform = TONE_NOISE;   // the noise channel sounds as noise
    tone_midi = {};
    if (rate < kWaveFirstRate) {
        if (!open_midi()) open_wave(rate, count);
    } else {
        if (!open_wave(rate, count)) open_midi();
    }
    return 1;
}

void tone_set_voice(int c, int f, int v) {
    // Loaded once, so the check and the branch see the same mode.
    int mode = tone_mode.load(std::memory_order_relaxed);
    if (mode == 0 || c < 0 || c >= kToneVoices) return;
    // MIDI goes out from this thread; wave voices belong to tone_thread, so changes reach them
    // only as posted messages.
    if (mode == 1) {
        midi_set_voice(c, f, v);
        return;
    }
    plat_thread_post(tone_thread_handle, TONE_SET_VOICE, static_cast<uintptr_t>(c),
                     (static_cast<intptr_t>(f) << 8) + (v & 255));
}

void tone_shutdown() {
    // Cleared first so refill stops queuing buffers while the device closes.
    tone_mode = 0;
    if (tone_wave_device != nullptr) {
        int r = plat_wave_close(tone_wave_device);
        // The close is refused while buffers are queued; the reset returns them, then the close is
        // tried again.
        while (r == WAVERR_STILLPLAYING) {
            plat_wave_reset(tone_wave_device);
            r = plat_wave_close(tone_wave_device);
        }
        tone_wave_device = nullptr;
    }
    if (tone_midi_device != nullptr) {
        plat_midi_reset(tone_midi_device);
        plat_midi_close(tone_midi_device);
        tone_midi_device = nullptr;
    }
    // The close notification ends the thread; the quit covers a thread whose
    // device never opened. Joining frees it before anything is reused.
    if (tone_thread_handle != nullptr) {
        plat_thread_post_quit(tone_thread_handle);
        plat_thread_join(tone_thread_handle);
        tone_thread_handle = nullptr;
    }
}

void tone_frame() {
    if (tone_wave_device != nullptr) plat_wave_frame(tone_wave_device);
}

void tone_thread(void*) {
    plat_thread_msg m;
    // Ends when the posted quit makes the get fail, or on the device's close notification.
    while (plat_thread_get_message(&m)) {
        switch (m.message) {
        case MM_WOM_DONE:
            refill(reinterpret_cast<plat_wave_out*>(m.wparam), reinterpret_cast<plat_wave_header*>(m.lparam));
            break;
        case TONE_SET_VOICE:
            set_voice(m.wparam, m.lparam);
            break;
        case MM_WOM_CLOSE:
            return;
        default:
            break;
        }
    }
}
