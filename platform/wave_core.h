// The wave-out device's queue of headers, shared by the SDL and headless
// backends (Win32 has the system's wave-out): they only decide when samples
// are played (SDL's audio callback, or emulated frames in headless runs). Not for use outside platform/.
#pragma once
#include "platform/tone_devices.h"
#include <cstdint>
#include <mutex>

struct plat_wave_out {
    std::mutex lock;
    bool open = false;
    plat_thread* notify = nullptr;
    plat_wave_header* first = nullptr;   // queue of written headers, played in order
    plat_wave_header* last = nullptr;
    uint32_t sdl_device = 0;             // the SDL backend's audio device
    uint64_t clock_half_samples = 0;     // headless: elapsed time in half samples
    uint64_t played_samples = 0;         // samples handed to the output so far
};

// Fills out[0..count) from the queued headers (silence, 128, where none is
// queued or the device is closed), completing and reporting finished headers.
void wave_core_play(plat_wave_out* dev, uint8_t* out, uint32_t count);

// Backend hooks. start: 0 or an MMSYSERR code; stop: the device is closing.
int wave_backend_start(plat_wave_out* dev, const plat_wave_format& format);
void wave_backend_stop(plat_wave_out* dev);
void wave_backend_frame(plat_wave_out* dev);
