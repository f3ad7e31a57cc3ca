// Win32 audio stream on DirectSound (loaded at run time): a primary buffer
// set to 16-bit stereo at 22050 Hz and a looping secondary buffer holding the
// ring of block_count blocks, written one block at a time under its lock.
// stream_pace holds frames back until the play cursor is a few blocks behind
// the next block to be written, so frames run on the device's clock. Without
// dsound.dll or a device the stream stays closed and the system runs silent.
#include "platform/audio.h"
#include "platform/win32/win32.h"
#include <mmsystem.h>
#include <dsound.h>
#include <cstring>

namespace {
using direct_sound_create = HRESULT(WINAPI*)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);

constexpr DWORD kBlockBytes = block_samples * 4;
constexpr DWORD kRingBytes = kBlockBytes * block_count;
constexpr int kLeadBlocks = 4;             // playback this far behind the writer at most
constexpr DWORD kPaceLimitMs = 200;        // a stalled device falls back to the timer

HMODULE dsound_dll = nullptr;
IDirectSound* device = nullptr;
IDirectSoundBuffer* primary = nullptr;
IDirectSoundBuffer* ring = nullptr;
int write_block = 0;

WAVEFORMATEX stream_format() {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 2;
    f.nSamplesPerSec = stream_rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = stream_rate * 4;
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

bool playing() {
    DWORD status = 0;
    return ring != nullptr && SUCCEEDED(ring->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0;
}
}  // namespace

int stream_open(plat_window* window) {
    HWND hwnd = win32_hwnd(window);
    if (hwnd == nullptr || device != nullptr) return 0;
    if (dsound_dll == nullptr) dsound_dll = LoadLibraryA("dsound.dll");
    auto create = dsound_dll ? reinterpret_cast<direct_sound_create>(
                                   reinterpret_cast<void*>(GetProcAddress(dsound_dll, "DirectSoundCreate")))
                             : nullptr;
    if (create == nullptr || FAILED(create(nullptr, &device, nullptr))) {
        device = nullptr;
        return 0;
    }
    WAVEFORMATEX format = stream_format();
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    // Priority level: the primary's format can be set (exclusive means no more
    // than this on current systems).
    bool ok = SUCCEEDED(device->SetCooperativeLevel(hwnd, DSSCL_PRIORITY)) &&
              SUCCEEDED(device->CreateSoundBuffer(&desc, &primary, nullptr)) &&
              SUCCEEDED(primary->SetFormat(&format)) && SUCCEEDED(primary->Play(0, 0, DSBPLAY_LOOPING));
    if (ok) {
        desc = DSBUFFERDESC{};
        desc.dwSize = sizeof desc;
        // Global focus: the main window is replaced on Alt+Enter, and sound
        // should not follow which window has the focus.
        desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                       DSBCAPS_CTRLFREQUENCY;
        desc.dwBufferBytes = kRingBytes;
        desc.lpwfxFormat = &format;
        ok = SUCCEEDED(device->CreateSoundBuffer(&desc, &ring, nullptr));
    }
    if (ok) {
        void *p1, *p2;
        DWORD n1, n2;
        ok = lock_ring(0, kRingBytes, &p1, &n1, &p2, &n2);
        if (ok) {
            std::memset(p1, 0, n1);
            if (p2) std::memset(p2, 0, n2);
            ring->Unlock(p1, n1, p2, n2);
            ok = SUCCEEDED(ring->SetCurrentPosition(0)) && SUCCEEDED(ring->Play(0, 0, DSBPLAY_LOOPING));
        }
    }
    if (!ok) stream_close();
    write_block = 0;
    return 0;
}

int stream_write_block(const int16_t* left, const int16_t* right) {
    if (ring == nullptr) return 1;
    void *p1, *p2;
    DWORD n1, n2;
    if (!lock_ring(static_cast<DWORD>(write_block) * kBlockBytes, kBlockBytes, &p1, &n1, &p2, &n2)) return 1;
    // Blocks never straddle the ring's end, so the first part is the whole block.
    auto* out = static_cast<int16_t*>(p1);
    const int frames = static_cast<int>(n1 / 4);
    for (int i = 0; i < block_samples && i < frames; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    ring->Unlock(p1, n1, p2, n2);
    write_block = (write_block + 1) % block_count;
    return 0;
}

bool stream_pace() {
    if (!playing()) return false;
    const DWORD start = timeGetTime();
    for (;;) {
        DWORD play = 0, write = 0;
        if (FAILED(ring->GetCurrentPosition(&play, &write))) return false;
        int playing_block = static_cast<int>(play / kBlockBytes) % block_count;
        int ahead = (write_block - playing_block + block_count) % block_count;
        if (ahead <= kLeadBlocks) return true;
        if (timeGetTime() - start > kPaceLimitMs) return false;
        Sleep(1);
    }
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
    write_block = 0;
}

bool stream_is_open() { return ring != nullptr; }
int stream_write_index() { return write_block; }

// Recording belongs to the headless backend.
const int16_t* plat_headless_audio_block(int) { return nullptr; }
void plat_headless_audio_record(bool) {}
size_t plat_headless_audio_recorded(const int16_t** frames) {
    *frames = nullptr;
    return 0;
}
bool plat_headless_audio_save_wav(const char*) { return false; }
