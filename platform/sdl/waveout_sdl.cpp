// Wave-out on SDL audio: an unsigned 8-bit mono device whose callback plays
// the queued headers (silence when none is queued). SDL's audio subsystem is
// started at open and stopped at close. The headless test hooks do nothing here.
#include "platform/wave_core.h"
#include <SDL.h>

namespace {
void SDLCALL audio_callback(void* user, Uint8* stream, int len) {
    wave_core_play(static_cast<plat_wave_out*>(user), stream, static_cast<uint32_t>(len));
}
}  // namespace

int wave_backend_start(plat_wave_out* dev, const plat_wave_format& format) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return MMSYSERR_NODRIVER;
    SDL_AudioSpec want{};
    want.freq = format.samples_per_second;
    want.format = AUDIO_U8;
    want.channels = 1;
    want.samples = 512;
    want.callback = audio_callback;
    want.userdata = dev;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return MMSYSERR_ALLOCATED;
    }
    dev->sdl_device = id;
    SDL_PauseAudioDevice(id, 0);
    return MMSYSERR_NOERROR;
}

void wave_backend_stop(plat_wave_out* dev) {
    if (dev->sdl_device != 0) {
        SDL_CloseAudioDevice(dev->sdl_device);   // waits for a running callback
        dev->sdl_device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void wave_backend_frame(plat_wave_out*) {}

void plat_headless_tone_devices(bool, bool) {}
void plat_headless_wave_capture(const char*) {}
std::vector<uint8_t> plat_headless_wave_recorded() { return {}; }
std::vector<uint32_t> plat_headless_midi_log() { return {}; }
void plat_headless_midi_log_clear() {}
