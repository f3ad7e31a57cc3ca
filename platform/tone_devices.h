// The two devices the PSG tone output plays through, shaped after the
// multimedia wave-out and MIDI-out calls:
//  - wave-out: 8-bit mono PCM; the caller queues headers it has prepared, the
//    device plays them in order and posts MM_WOM_DONE (device, header) to the
//    notification thread for each finished one, MM_WOM_CLOSE when closed;
//  - MIDI-out: short messages (status | data1 << 8 | data2 << 16).
// The SDL backend plays wave-out on SDL audio and MIDI through the ALSA
// sequencer; the headless backend plays wave-out against a virtual clock
// driven by emulated frames and has no MIDI port unless a test asks for one.
#pragma once
#include <cstdint>
#include <vector>

struct plat_thread;
struct plat_wave_out;
struct plat_midi_out;

// Results (0 is success).
constexpr int MMSYSERR_NOERROR = 0;
constexpr int MMSYSERR_ERROR = 1;
constexpr int MMSYSERR_BADDEVICEID = 2;
constexpr int MMSYSERR_ALLOCATED = 4;
constexpr int MMSYSERR_INVALHANDLE = 5;
constexpr int MMSYSERR_NODRIVER = 6;
constexpr int MMSYSERR_INVALPARAM = 11;
constexpr int WAVERR_BADFORMAT = 32;
constexpr int WAVERR_STILLPLAYING = 33;
constexpr int WAVERR_UNPREPARED = 34;

// The default device of each kind.
constexpr int WAVE_MAPPER = -1;
constexpr int MIDI_MAPPER = -1;

// Notifications posted to the wave device's thread.
constexpr uint32_t MM_WOM_OPEN = 955;
constexpr uint32_t MM_WOM_CLOSE = 956;
constexpr uint32_t MM_WOM_DONE = 957;   // wparam: the device, lparam: the header

// Header flags.
constexpr uint32_t WHDR_DONE = 0x01;
constexpr uint32_t WHDR_PREPARED = 0x02;
constexpr uint32_t WHDR_INQUEUE = 0x10;

struct plat_wave_header {
    uint8_t* data = nullptr;
    uint32_t length = 0;          // bytes
    uintptr_t user = 0;
    uint32_t flags = 0;
    uint32_t loops = 0;
    plat_wave_header* next = nullptr;   // the device's queue link
    uint32_t played = 0;                // bytes of data the device has played
};

struct plat_wave_format {
    int channels;
    int samples_per_second;
    int bits_per_sample;
    int bytes_per_second;
    int block_align;
};

// Opens the device for 8-bit mono PCM (the only form supported), notifying
// notify_thread. One wave device may be open at a time.
int plat_wave_open(plat_wave_out** out, int device_id, const plat_wave_format& format,
                   plat_thread* notify_thread);
int plat_wave_prepare(plat_wave_out* dev, plat_wave_header* header);
int plat_wave_unprepare(plat_wave_out* dev, plat_wave_header* header);   // WAVERR_STILLPLAYING while queued
int plat_wave_write(plat_wave_out* dev, plat_wave_header* header);
// Stops playback and returns every queued header as done.
int plat_wave_reset(plat_wave_out* dev);
// WAVERR_STILLPLAYING while headers are queued; otherwise closes, posts
// MM_WOM_CLOSE, and the handle is dead (later calls get MMSYSERR_INVALHANDLE).
int plat_wave_close(plat_wave_out* dev);
// One emulated frame has passed: the headless device plays 367.5 samples'
// worth (after letting its thread take every message already posted, so runs
// repeat exactly); a real device plays on its own and ignores this.
void plat_wave_frame(plat_wave_out* dev);

// Opens a MIDI output; MIDI_MAPPER is the first writable synthesizer port.
int plat_midi_open(plat_midi_out** out, int device_id);
int plat_midi_short_message(plat_midi_out* dev, uint32_t message);
// Silences every note on every channel.
int plat_midi_reset(plat_midi_out* dev);
int plat_midi_close(plat_midi_out* dev);

// Choosing "the MIDI mapper": the first port, in the order offered, that
// accepts writes from other clients and is a synthesizer. -1 when none.
struct plat_midi_port_info {
    bool writable;      // accepts events written to it by a subscriber
    bool synthesizer;   // makes sound (as opposed to a MIDI interface or a program's port)
    bool ours;          // belongs to this program's own client
};
int plat_midi_pick_port(const plat_midi_port_info* ports, int count);

// Headless backend only (the SDL backend ignores these).
// Which devices exist: wave-out by default, MIDI-out not (a recording one when enabled).
void plat_headless_tone_devices(bool wave_available, bool midi_available);
// Records every sample the headless wave device plays from now on (dropping
// what was recorded), and writes them as an 8-bit mono 22050 Hz WAV file at
// each close when path is not empty. nullptr stops recording.
void plat_headless_wave_capture(const char* path);
std::vector<uint8_t> plat_headless_wave_recorded();
// The short messages the recording MIDI device has received since the last clear.
std::vector<uint32_t> plat_headless_midi_log();
void plat_headless_midi_log_clear();
