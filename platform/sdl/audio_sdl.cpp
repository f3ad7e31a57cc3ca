// SDL audio stream: one device opened without a callback; frames are queued
// to it (SDL_QueueAudio) and it plays the queue. The queue's target keeps the
// latency bound: the device's own buffer plus the queue just after a frame's
// write stays within the latency asked for. The backend reports the queue
// to the pacing controller (audio_pace.cpp), which decides when frames are due.
#include "platform/audio.h"
#include "platform/audio_pace.h"
#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kBytesPerFrame = 4;

SDL_AudioDeviceID device = 0;
bool subsystem_started = false;
int rate_in_use = 0;
int latency_frames = 0;     // the most a written frame waits to be heard
int device_frames = 0;      // the device's own buffer
int last_write = 0;         // frames of the last write: one video frame's worth
uint64_t underruns = 0;     // writes that found the queue empty
uint64_t dropped = 0;       // writes dropped because the queue was full

int queued_frames() { return static_cast<int>(SDL_GetQueuedAudioSize(device) / kBytesPerFrame); }

// The queue just before a write: what keeps the device fed until the next.
int target_frames() {
    const int t = latency_frames - device_frames - last_write;
    return t > last_write / 2 ? t : last_write / 2;
}
// Starts with the queue at its target, so the first frames do not run dry.
void prime() {
    static const int16_t silence[2 * 1024] = {};
    for (int left = target_frames(); left > 0; left -= 1024)
        SDL_QueueAudio(device, silence, static_cast<Uint32>(std::min(left, 1024) * kBytesPerFrame));
}
}  // namespace

int stream_open(plat_window* window, int rate, int latency_ms) {
    if (window == nullptr || device != 0 || rate <= 0) return 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    subsystem_started = true;
    latency_ms = std::clamp(latency_ms, 10, stream_longest_latency_ms);
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // A device buffer of about a quarter of the latency, a power of two.
    int samples = 64;
    while (samples * 2 <= rate * latency_ms / 4000) samples *= 2;
    want.samples = static_cast<Uint16>(samples);
    want.callback = nullptr;   // queued
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        stream_close();
        return 0;
    }
    rate_in_use = have.freq;
    latency_frames = rate_in_use * latency_ms / 1000;
    device_frames = have.samples;
    last_write = rate_in_use / 60;
    stream_pace_restart();
    underruns = dropped = 0;
    prime();
    SDL_PauseAudioDevice(device, 0);
    return rate_in_use;
}

void stream_pause(bool paused) {
    if (device == 0) return;
    SDL_PauseAudioDevice(device, 1);
    SDL_ClearQueuedAudio(device);
    stream_pace_restart();
    if (paused) return;
    prime();
    SDL_PauseAudioDevice(device, 0);
}

int stream_rate() { return rate_in_use; }

int stream_write(const int16_t* frames, int count) {
    if (device == 0 || count < 0) return 1;
    if (count == 0) return 0;
    last_write = count;
    const int queued = queued_frames();
    if (queued == 0) ++underruns;
    if (queued + count > 2 * latency_frames) {
        ++dropped;
        return 1;
    }
    return SDL_QueueAudio(device, frames, static_cast<Uint32>(count * kBytesPerFrame)) == 0 ? 0 : 1;
}

int stream_queued() { return device != 0 ? queued_frames() : 0; }
bool stream_wanted() { return device != 0; }

stream_queue_report stream_backend_report() {
    if (device == 0 || SDL_GetAudioDeviceStatus(device) != SDL_AUDIO_PLAYING) return {};
    return {true, queued_frames(), target_frames(), last_write, rate_in_use};
}

void stream_backend_sleep(unsigned ms) { SDL_Delay(ms); }

void stream_close() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        if (std::getenv("VELMORA_AUDIO_STATS") != nullptr)
            std::fprintf(stderr, "audio: %d Hz, %llu writes found the queue empty, %llu dropped\n", rate_in_use,
                         static_cast<unsigned long long>(underruns), static_cast<unsigned long long>(dropped));
    }
    device = 0;
    rate_in_use = 0;
    if (subsystem_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_started = false;
}

bool stream_is_open() { return device != 0; }

// Recording belongs to the headless backend; here there is nothing to record.
void plat_headless_audio_record(bool) {}
size_t plat_headless_audio_recorded(const int16_t** frames) {
    *frames = nullptr;
    return 0;
}
bool plat_headless_audio_save_wav(const char*) { return false; }
