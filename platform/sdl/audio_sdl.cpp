// SDL audio stream: the ring of blocks is played in a loop by SDL's audio
// callback, which walks a play position round it the way a looping device
// buffer is played; blocks are written under the device lock. The writer
// does not wait when it writes; instead stream_pace, called where a shown
// frame waits for its time, holds frames back until playback is a few blocks
// behind the next block to be written, so frames run on the audio clock and
// the writer neither laps playback nor starves it.
#include "platform/audio.h"
#include <SDL.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kBlockValues = block_samples * 2;   // int16 values per block
constexpr int kLeadBlocks = 4;                    // playback this far behind the writer at most
constexpr uint32_t kPaceLimitMs = 200;           // a stalled device falls back to the timer

SDL_AudioDeviceID device = 0;
bool subsystem_started = false;
int write_block = 0;
std::array<int16_t, block_count * kBlockValues> ring{};
// Shared with the callback under the device lock.
size_t play_pos = 0;                  // in int16 values
std::array<bool, block_count> fresh{};  // written since it was last played
bool counting = false;                // playback has reached a written block
uint64_t underruns = 0;               // blocks played without having been written
uint64_t overruns = 0;                // blocks overwritten before (or while) being played

void play_callback(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    size_t count = static_cast<size_t>(len) / sizeof(int16_t);
    while (count > 0) {
        if (play_pos % kBlockValues == 0) {
            size_t b = play_pos / kBlockValues;
            if (fresh[b]) counting = true;
            else if (counting) ++underruns;
            fresh[b] = false;
        }
        size_t block_end = (play_pos / kBlockValues + 1) * kBlockValues;
        size_t run = std::min(count, block_end - play_pos);
        std::memcpy(out, ring.data() + play_pos, run * sizeof(int16_t));
        out += run;
        count -= run;
        play_pos = (play_pos + run) % ring.size();
    }
}

// Blocks from the one being played up to the next one to write.
int blocks_ahead() {
    int playing = static_cast<int>(play_pos / kBlockValues);
    return (write_block - playing + block_count) % block_count;
}
}  // namespace

int stream_open(plat_window* window) {
    if (window == nullptr || device != 0) return 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    subsystem_started = true;
    ring.fill(0);
    fresh.fill(false);
    play_pos = 0;
    write_block = 0;
    counting = false;
    underruns = overruns = 0;
    SDL_AudioSpec want{};
    want.freq = stream_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 256;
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
    if (fresh[write_block] || (blocks_ahead() == 0 && play_pos % kBlockValues != 0)) ++overruns;
    int16_t* out = ring.data() + write_block * kBlockValues;
    for (int i = 0; i < block_samples; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    fresh[write_block] = true;
    SDL_UnlockAudioDevice(device);
    write_block = (write_block + 1) % block_count;
    return 0;
}

bool stream_pace() {
    if (device == 0 || SDL_GetAudioDeviceStatus(device) != SDL_AUDIO_PLAYING) return false;
    const uint32_t start = SDL_GetTicks();
    for (;;) {
        SDL_LockAudioDevice(device);
        int ahead = blocks_ahead();
        SDL_UnlockAudioDevice(device);
        if (ahead <= kLeadBlocks) return true;
        if (SDL_GetTicks() - start > kPaceLimitMs) return false;
        SDL_Delay(1);
    }
}

void stream_close() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        if (std::getenv("VELMORA_AUDIO_STATS") != nullptr)
            std::fprintf(stderr, "audio: %llu blocks played before written, %llu overwritten before played\n",
                         static_cast<unsigned long long>(underruns), static_cast<unsigned long long>(overruns));
    }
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
