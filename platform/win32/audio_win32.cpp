// Win32 audio stream on DirectSound (loaded at run time): one looping
// secondary buffer of a second's frames at the rate asked for (the mixer
// converts to the device), written at our own position under its lock. The
// play cursor, followed as a running count of frames played, gives the
// queue, which the pacing controller (audio_pace.cpp) follows. Without
// dsound.dll or a device the stream stays closed and the system runs silent.
#include "platform/audio.h"
#include "platform/audio_pace.h"
#include "platform/win32/win32.h"
#include <mmsystem.h>
#include <dsound.h>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
using direct_sound_create = HRESULT(WINAPI*)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);

constexpr DWORD kBytesPerFrame = 4;

HMODULE dsound_dll = nullptr;
IDirectSound* device = nullptr;
IDirectSoundBuffer* primary = nullptr;
IDirectSoundBuffer* ring = nullptr;
int rate_in_use = 0;
DWORD ring_frames = 0;
int latency_frames = 0;
int last_write = 0;
uint64_t written = 0;      // frames written since the start
uint64_t played = 0;       // frames the play cursor has passed since the start
DWORD last_cursor = 0;     // play cursor (frames) when played was last brought up to date

WAVEFORMATEX stream_format(int rate) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 2;
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = 16;
    f.nBlockAlign = kBytesPerFrame;
    f.nAvgBytesPerSec = static_cast<DWORD>(rate) * kBytesPerFrame;
    return f;
}

// Locks bytes of the ring at offset, restoring a lost buffer once.
bool lock_ring(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2) {
    HRESULT hr = ring->Lock(offset, bytes, p1, n1, p2, n2, 0);
    if (hr == DSERR_BUFFERLOST) {
        ring->Restore();
        hr = ring->Lock(offset, bytes, p1, n1, p2, n2, 0);
    }
    return SUCCEEDED(hr);
}

// Copies frames (or silence, frames null) into the ring from frame `at`.
bool put(uint64_t at, const int16_t* frames, DWORD count) {
    void *p1, *p2;
    DWORD n1, n2;
    const DWORD offset = static_cast<DWORD>(at % ring_frames) * kBytesPerFrame;
    if (!lock_ring(offset, count * kBytesPerFrame, &p1, &n1, &p2, &n2)) return false;
    if (frames != nullptr) {
        std::memcpy(p1, frames, n1);
        if (p2 != nullptr) std::memcpy(p2, reinterpret_cast<const char*>(frames) + n1, n2);
    } else {
        std::memset(p1, 0, n1);
        if (p2 != nullptr) std::memset(p2, 0, n2);
    }
    ring->Unlock(p1, n1, p2, n2);
    return true;
}

// Brings `played` up to date; the cursor is read at least once a frame, far
// more often than it takes to go round the ring.
void follow_cursor() {
    DWORD play = 0, write = 0;
    if (FAILED(ring->GetCurrentPosition(&play, &write))) return;
    const DWORD cursor = play / kBytesPerFrame;
    played += (cursor + ring_frames - last_cursor) % ring_frames;
    last_cursor = cursor;
}

int queued_frames() {
    follow_cursor();
    return written > played ? static_cast<int>(written - played) : 0;
}

int target_frames() {
    const int t = latency_frames - last_write;
    return t > last_write / 2 ? t : last_write / 2;
}

}  // namespace

int stream_open(plat_window* window, int rate, int latency_ms) {
    HWND hwnd = win32_hwnd(window);
    if (hwnd == nullptr || device != nullptr || rate <= 0) return 0;
    if (dsound_dll == nullptr) dsound_dll = LoadLibraryA("dsound.dll");
    auto create = dsound_dll ? reinterpret_cast<direct_sound_create>(
                                   reinterpret_cast<void*>(GetProcAddress(dsound_dll, "DirectSoundCreate")))
                             : nullptr;
    if (create == nullptr || FAILED(create(nullptr, &device, nullptr))) {
        device = nullptr;
        return 0;
    }
    latency_ms = std::clamp(latency_ms, 10, stream_longest_latency_ms);
    WAVEFORMATEX format = stream_format(rate);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    // Priority level: the primary's format can be set (exclusive means no more
    // than this on current systems). A primary that keeps its own format is
    // no failure: the mixer converts.
    bool ok = SUCCEEDED(device->SetCooperativeLevel(hwnd, DSSCL_PRIORITY)) &&
              SUCCEEDED(device->CreateSoundBuffer(&desc, &primary, nullptr));
    if (ok) {
        primary->SetFormat(&format);
        desc = DSBUFFERDESC{};
        desc.dwSize = sizeof desc;
        // Global focus: the main window is replaced on Alt+Enter, and sound
        // should not follow which window has the focus.
        desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
        ring_frames = static_cast<DWORD>(rate);
        desc.dwBufferBytes = ring_frames * kBytesPerFrame;
        desc.lpwfxFormat = &format;
        ok = SUCCEEDED(device->CreateSoundBuffer(&desc, &ring, nullptr));
    }
    if (ok) {
        rate_in_use = rate;
        latency_frames = rate * latency_ms / 1000;
        last_write = rate / 60;
        written = played = 0;
        last_cursor = 0;
        stream_pace_restart();
        // Silence everywhere, and the queue starts at its target.
        ok = put(0, nullptr, ring_frames) && SUCCEEDED(ring->SetCurrentPosition(0)) &&
             SUCCEEDED(ring->Play(0, 0, DSBPLAY_LOOPING));
        written = static_cast<uint64_t>(target_frames());
    }
    if (!ok) {
        stream_close();
        return 0;
    }
    return rate_in_use;
}

int stream_rate() { return rate_in_use; }

int stream_write(const int16_t* frames, int count) {
    if (ring == nullptr || count < 0) return 1;
    if (count == 0) return 0;
    last_write = count;
    const int queued = queued_frames();
    // Ran dry: the cursor is past what was written; write from where it is.
    if (queued == 0 && played > written) written = played;
    if (queued + count > 2 * latency_frames) return 1;
    if (!put(written, frames, static_cast<DWORD>(count))) return 1;
    written += static_cast<uint64_t>(count);
    // Silence after the frames, so that running dry plays nothing stale.
    put(written, nullptr, static_cast<DWORD>(std::min<int>(latency_frames, static_cast<int>(ring_frames) / 4)));
    return 0;
}

int stream_queued() { return ring != nullptr ? queued_frames() : 0; }
bool stream_wanted() { return ring != nullptr; }

stream_queue_report stream_backend_report() {
    DWORD status = 0;
    if (ring == nullptr || FAILED(ring->GetStatus(&status)) || (status & DSBSTATUS_PLAYING) == 0) return {};
    return {true, queued_frames(), target_frames(), last_write, rate_in_use};
}

void stream_backend_sleep(unsigned ms) { Sleep(ms); }

void stream_pause(bool pause) {
    if (ring == nullptr) return;
    if (pause) {
        ring->Stop();
        return;
    }
    // From an empty queue, silence to its target, as at the start.
    DWORD status = 0;
    if (SUCCEEDED(ring->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0) return;
    put(0, nullptr, ring_frames);
    ring->SetCurrentPosition(0);
    written = played = 0;
    last_cursor = 0;
    stream_pace_restart();
    written = static_cast<uint64_t>(target_frames());
    ring->Play(0, 0, DSBPLAY_LOOPING);
}

void stream_close() {
    if (ring != nullptr) {
        ring->Stop();
        ring->Release();
    }
    if (primary != nullptr) primary->Release();
    if (device != nullptr) device->Release();
    ring = nullptr;
    primary = nullptr;
    device = nullptr;
    rate_in_use = 0;
}

bool stream_is_open() { return ring != nullptr; }

// Recording belongs to the headless backend.
void plat_headless_audio_record(bool) {}
size_t plat_headless_audio_recorded(const int16_t** frames) {
    *frames = nullptr;
    return 0;
}
bool plat_headless_audio_save_wav(const char*) { return false; }
