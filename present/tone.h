// The PSG tone output: plays the decoder's channels either as square waves
// (and shift-register noise) synthesised by tone_thread into 8-bit buffers of
// the wave-out device, or as notes on the MIDI-out device. The main thread
// only posts messages to the thread; in wave mode the voices belong to it.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

struct plat_thread;
struct plat_wave_out;
struct plat_midi_out;
struct plat_wave_header;

constexpr int kToneVoices = 5;
constexpr int kToneBuffers = 32;
constexpr int kToneBufferSamples = 256;
constexpr uint32_t TONE_SET_VOICE = 4098;   // thread message: wparam channel, lparam (f << 8) + v

constexpr int TONE_SQUARE = 1;
constexpr int TONE_NOISE = 2;

struct tone_voice {
    int frequency;     // Hz
    int volume;        // 0-255
    uint32_t phase;    // 16.16: one cycle per 0x10000
    int waveform;      // TONE_SQUARE or TONE_NOISE
};

struct tone_note {
    uint8_t note;      // MIDI note
    uint16_t bend;     // 14-bit pitch bend, 8192 = none
};

struct tone_midi_cache {
    int note;          // 0 = none sounding
    int bend;          // 0 = none sent
    int volume;        // 0 = none sent
};

// 0 off, 1 MIDI, otherwise the wave rate (22050). Read by tone_thread.
extern std::atomic<int> tone_mode;
extern std::array<tone_voice, kToneVoices> tone_voices;
extern uint32_t noise_lfsr;
extern std::array<tone_midi_cache, kToneVoices> tone_midi;
// Indexed by frequency / 3; filled by tone_init (or tone_note_table_fill).
extern std::array<tone_note, 4096> tone_note_table;
extern plat_thread* tone_thread_handle;
extern plat_wave_out* tone_wave_device;
extern plat_midi_out* tone_midi_device;

void tone_note_table_fill();

// Starts the output at rate (0: off) with count buffers requested (kept to
// 2-32): MIDI first below 8192 Hz, wave first otherwise, the other kind when
// the first cannot be opened. Always returns 1.
int tone_init(int rate, int count);
// The decoder's callback: channel, frequency in Hz, volume 0-240.
void tone_set_voice(int c, int f, int v);
// Closes both devices; closing the wave device ends tone_thread.
void tone_shutdown();
// One emulated frame has passed (drives the headless wave device's clock).
void tone_frame();

// The thread's message loop (argument unused).
void tone_thread(void* arg);
