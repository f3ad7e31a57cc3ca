// Headless tone devices. The wave-out device plays against a virtual clock
// that advances 367.5 samples per emulated frame; before each step it lets
// its thread take every message already posted, so the buffers it plays are
// the same on every run. What it plays can be recorded and written as a WAV
// file. MIDI-out has no port unless a test enables a recording one.
#include "platform/wave_core.h"
#include "platform/thread_queue.h"
#include <array>
#include <cstdio>
#include <mutex>
#include <string>

namespace {
// Both are set only through plat_headless_tone_devices. Wave output starts available and MIDI
// starts unavailable.
bool wave_available = true;
bool midi_available = false;

// Guards recording, capture_path and recorded for wave_backend_frame, wave_backend_stop and the
// capture calls. midi_log and midi_open are not guarded by it.
std::mutex record_lock;
bool recording = false;
std::string capture_path;
std::vector<uint8_t> recorded;

std::vector<uint32_t> midi_log;
bool midi_open = false;

// The clock counts half samples so that 367.5 samples per frame stay whole. Example: after frame 1
// the clock is 735 and 367 samples are due. After frame 2 it is 1470, and if played_samples then
// reads 367, 368 are due.
constexpr uint32_t kHalfSamplesPerFrame = 735;   // 22050 / 60 = 367.5 samples
constexpr uint32_t kThreadTimeoutMs = 5000;

// Writes the low byte first, as WAV requires.
void put_le(std::FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

// Writes the 44-byte WAV header for 8-bit mono PCM at 22050 Hz, which is why the byte rate equals
// the sample rate and the block align is 1. Example: 22050 recorded bytes give a RIFF size of
// 22086, a data size of 22050 and a 22094-byte file.
void write_capture() {
    if (capture_path.empty()) return;
    std::FILE* f = std::fopen(capture_path.c_str(), "wb");
    if (f == nullptr) {
        // The failure is only reported on standard error. The recording is kept.
        std::fprintf(stderr, "velmora: cannot write %s\n", capture_path.c_str());
        return;
    }
    uint32_t n = static_cast<uint32_t>(recorded.size());
    std::fwrite("RIFF", 1, 4, f);
    put_le(f, 36 + n, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put_le(f, 16, 4);
    put_le(f, 1, 2);        // PCM
    put_le(f, 1, 2);        // mono
    put_le(f, 22050, 4);
    put_le(f, 22050, 4);    // bytes per second
    put_le(f, 1, 2);        // block align
    put_le(f, 8, 2);        // bits
    std::fwrite("data", 1, 4, f);
    put_le(f, n, 4);
    if (n) std::fwrite(recorded.data(), 1, n, f);
    std::fclose(f);
}
}  // namespace

struct plat_midi_out {};

int wave_backend_start(plat_wave_out*, const plat_wave_format&) {
    // The format is ignored. The answer depends only on plat_headless_tone_devices.
    return wave_available ? MMSYSERR_NOERROR : MMSYSERR_NODRIVER;
}

void wave_backend_stop(plat_wave_out*) {
    std::lock_guard<std::mutex> hold(record_lock);
    // Writes the file on every stop while recording. recorded is not cleared, so a later stop
    // rewrites the file with everything recorded so far.
    if (recording) write_capture();
}

void wave_backend_frame(plat_wave_out* dev) {
    plat_thread* notify;
    uint32_t due;
    {
        // notify is copied and the due count computed under dev->lock, which is released before
        // the wait below.
        std::lock_guard<std::mutex> hold(dev->lock);
        if (!dev->open) return;
        notify = dev->notify;
        dev->clock_half_samples += kHalfSamplesPerFrame;
        // Computed in whole samples from the half-sample clock, minus what has already been
        // played.
        due = static_cast<uint32_t>(dev->clock_half_samples / 2 - dev->played_samples);
    }
    // Waiting for the thread to go idle lets it handle every message posted before this frame,
    // before any samples are made. After a timeout the frame still plays, following the warning.
    if (!plat_thread_wait_idle(notify, kThreadTimeoutMs))
        std::fprintf(stderr, "velmora: the tone thread did not keep up\n");
    std::array<uint8_t, 512> block;
    // Plays in chunks of at most 512 bytes. Example: 1000 due gives 512 and then 488.
    while (due > 0) {
        uint32_t n = due < block.size() ? due : static_cast<uint32_t>(block.size());
        wave_core_play(dev, block.data(), n);
        due -= n;
        std::lock_guard<std::mutex> hold(record_lock);
        // Only the first n bytes of the block are appended. record_lock is taken once per chunk.
        if (recording) recorded.insert(recorded.end(), block.begin(), block.begin() + n);
    }
}

void plat_headless_tone_devices(bool wave, bool midi) {
    wave_available = wave;
    midi_available = midi;
}

void plat_headless_wave_capture(const char* path) {
    std::lock_guard<std::mutex> hold(record_lock);
    recorded.clear();
    // A null path stops recording and clears the path. Every call empties what was recorded.
    recording = path != nullptr;
    capture_path = path ? path : "";
}

std::vector<uint8_t> plat_headless_wave_recorded() {
    std::lock_guard<std::mutex> hold(record_lock);
    // Returns a copy taken under the lock.
    return recorded;
}

int plat_midi_open(plat_midi_out** out, int device_id) {
    if (out == nullptr) return MMSYSERR_INVALPARAM;
    *out = nullptr;
    // Only the mapper or device 0 is accepted. The checks run in order: null out, device id,
    // availability, then already open.
    if (device_id != MIDI_MAPPER && device_id != 0) return MMSYSERR_BADDEVICEID;
    if (!midi_available) return MMSYSERR_NODRIVER;
    if (midi_open) return MMSYSERR_ALLOCATED;
    midi_open = true;
    // There is one static device, so at most one open at a time, which midi_open enforces.
    static plat_midi_out device;
    *out = &device;
    return MMSYSERR_NOERROR;
}

int plat_midi_short_message(plat_midi_out* dev, uint32_t message) {
    if (dev == nullptr || !midi_open) return MMSYSERR_INVALHANDLE;
    // Messages are logged in order. Neither reset nor close clears the log.
    midi_log.push_back(message);
    return MMSYSERR_NOERROR;
}

int plat_midi_reset(plat_midi_out* dev) {
    if (dev == nullptr || !midi_open) return MMSYSERR_INVALHANDLE;
    return MMSYSERR_NOERROR;
}

int plat_midi_close(plat_midi_out* dev) {
    if (dev == nullptr || !midi_open) return MMSYSERR_INVALHANDLE;
    midi_open = false;
    return MMSYSERR_NOERROR;
}

// Returns a copy of the log.
std::vector<uint32_t> plat_headless_midi_log() { return midi_log; }
void plat_headless_midi_log_clear() { midi_log.clear(); }
