// Headless audio stream: nothing plays it. Every frame written can be
// recorded, so runs can be saved as WAV files.
#include "platform/audio.h"
#include "platform/audio_pace.h"
#include "platform/wav_file.h"
#include <vector>

namespace {
int rate_in_use = 0;
int recorded_rate = stream_default_rate;   // the rate of the last stream opened
bool recording = false;
bool discarding = false;
std::vector<int16_t> recorded;   // allocated only when recording
}  // namespace

int stream_open(plat_window* window, int rate, int) {
    if (window == nullptr || rate <= 0) return 0;
    rate_in_use = rate;
    recorded_rate = rate;
    return rate_in_use;
}

int stream_rate() { return rate_in_use; }

int stream_write(const int16_t* frames, int count) {
    if (rate_in_use == 0) return 1;
    if (recording && count > 0) recorded.insert(recorded.end(), frames, frames + 2 * static_cast<size_t>(count));
    return 0;
}

int stream_queued() { return 0; }
bool stream_wanted() { return rate_in_use != 0 && (recording || discarding); }
void stream_close() { rate_in_use = 0; }
void stream_pause(bool) {}
bool stream_is_open() { return rate_in_use != 0; }
// Nothing plays: stream_pace never waits here.
stream_queue_report stream_backend_report() { return {}; }
void stream_backend_sleep(unsigned) {}

void plat_headless_audio_record(bool on) {
    if (on) recorded.clear();
    recording = on;
}

void plat_headless_audio_discard(bool on) { discarding = on; }

size_t plat_headless_audio_recorded(const int16_t** frames) {
    *frames = recorded.data();
    return recorded.size() / 2;
}

bool plat_headless_audio_save_wav(const char* path) {
    return plat_wav_write(path, recorded.data(), recorded.size() / 2, 2, recorded_rate);
}
