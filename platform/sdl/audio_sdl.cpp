// SDL audio stream: the ring of blocks is played in a loop by SDL's audio
// callback, which walks a play position round it the way a looping device
// buffer is played; blocks are written under the device lock. Nothing waits
// for playback: the frame rate alone decides whether the writer keeps ahead.
#include "platform/audio.h"
#include <SDL.h>
#include <algorithm>
#include <array>
#include <cstring>

namespace {
SDL_AudioDeviceID device = 0;
bool subsystem_started = false;
int write_block = 0;
std::array<int16_t, block_count * block_samples * 2> ring{};
size_t play_pos = 0;   // in int16 units; touched by the callback under the device lock

void play_callback(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    size_t count = static_cast<size_t>(len) / sizeof(int16_t);
    while (count > 0) {
        size_t run = std::min(count, ring.size() - play_pos);
        std::memcpy(out, ring.data() + play_pos, run * sizeof(int16_t));
        out += run;
        count -= run;
        play_pos = (play_pos + run) % ring.size();
    }
}
}  // namespace

int stream_open(plat_window* window) {
    if (window == nullptr || device != 0) return 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    subsystem_started = true;
    ring.fill(0);
    play_pos = 0;
    write_block = 0;
    SDL_AudioSpec want{};
    want.freq = stream_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = play_callback;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);   // SDL converts to the device's format
    if (device == 0) {
        stream_close();
        return 0;
    }
    SDL_PauseAudioDevice(device, 0);
    return 0;
}

int stream_write_block(const int16_t* left, const int16_t* right) {
    if (device == 0) return 1;
    SDL_LockAudioDevice(device);
    int16_t* out = ring.data() + write_block * block_samples * 2;
    for (int i = 0; i < block_samples; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    SDL_UnlockAudioDevice(device);
    write_block = (write_block + 1) % block_count;
    return 0;
}

void stream_close() {
    if (device != 0) SDL_CloseAudioDevice(device);
    device = 0;
    if (subsystem_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_started = false;
    write_block = 0;
}

bool stream_is_open() { return device != 0; }
int stream_write_index() { return write_block; }

// Recording belongs to the headless backend; here there is nothing to record.
const int16_t* plat_headless_audio_block(int) { return nullptr; }
void plat_headless_audio_record(bool) {}
size_t plat_headless_audio_recorded(const int16_t** frames) {
    *frames = nullptr;
    return 0;
}
bool plat_headless_audio_save_wav(const char*) { return false; }
