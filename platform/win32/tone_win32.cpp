// Win32 tone devices: the multimedia wave-out and MIDI-out devices. Each of
// the caller's wave headers is backed by a native header in a fixed table;
// the device's callback (which may only post and take critical sections)
// marks a finished header done and posts MM_WOM_DONE (device, header) to the
// notification thread, and MM_WOM_OPEN / MM_WOM_CLOSE likewise.
// The platform's constants come first: the system header defines the same
// names (with the same values) as macros.
#include "platform/thread_queue.h"
#include "platform/tone_devices.h"
#include "platform/win32/win32.h"
#include <mmsystem.h>
#include <array>

namespace {
constexpr int kSlots = 64;   // native headers; the tone output uses 32

struct slot {
    plat_wave_header* header = nullptr;
    WAVEHDR native{};
};
}  // namespace

struct plat_wave_out {
    CRITICAL_SECTION lock;
    bool lock_made = false;
    HWAVEOUT handle = nullptr;
    plat_thread* notify = nullptr;
    bool open = false;
    std::array<slot, kSlots> slots{};
};

struct plat_midi_out {
    HMIDIOUT handle = nullptr;
    bool open = false;
};

namespace {
// One device of each kind; the records outlive every handle so that a late
// call on a closed handle is refused rather than touching freed memory.
plat_wave_out wave_device;
plat_midi_out midi_device;

bool valid(plat_wave_out* dev) { return dev == &wave_device && dev->open; }

struct hold {
    explicit hold(plat_wave_out* d) : dev(d) { EnterCriticalSection(&dev->lock); }
    ~hold() { LeaveCriticalSection(&dev->lock); }
    plat_wave_out* dev;
};

slot* slot_of(plat_wave_out* dev, const plat_wave_header* h) {
    for (slot& s : dev->slots)
        if (s.header == h) return &s;
    return nullptr;
}

void CALLBACK wave_callback(HWAVEOUT, UINT msg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    auto* dev = reinterpret_cast<plat_wave_out*>(instance);
    switch (msg) {
    case WOM_OPEN:
        plat_thread_post(dev->notify, MM_WOM_OPEN, reinterpret_cast<uintptr_t>(dev), 0);
        break;
    case WOM_CLOSE:
        plat_thread_post(dev->notify, MM_WOM_CLOSE, reinterpret_cast<uintptr_t>(dev), 0);
        break;
    case WOM_DONE: {
        auto* native = reinterpret_cast<WAVEHDR*>(param1);
        auto* h = reinterpret_cast<plat_wave_header*>(native->dwUser);
        {
            hold held(dev);
            h->flags = (h->flags & ~WHDR_INQUEUE) | WHDR_DONE;
            h->played = h->length;
        }
        plat_thread_post(dev->notify, MM_WOM_DONE, reinterpret_cast<uintptr_t>(dev), reinterpret_cast<intptr_t>(h));
        break;
    }
    default:
        break;
    }
}

// Releases every native header still prepared (none may be queued).
void unprepare_all(plat_wave_out* dev) {
    hold held(dev);
    for (slot& s : dev->slots) {
        if (s.header == nullptr) continue;
        if (s.native.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(dev->handle, &s.native, sizeof s.native);
        s.header->flags &= ~WHDR_PREPARED;
        s = slot{};
    }
}
}  // namespace

int plat_wave_open(plat_wave_out** out, int device_id, const plat_wave_format& format, plat_thread* notify_thread) {
    if (out == nullptr) return MMSYSERR_INVALPARAM;
    *out = nullptr;
    if (device_id != static_cast<int>(WAVE_MAPPER) && device_id != 0) return MMSYSERR_BADDEVICEID;
    if (format.channels != 1 || format.bits_per_sample != 8 || format.block_align != 1 ||
        format.samples_per_second <= 0 || format.bytes_per_second != format.samples_per_second)
        return WAVERR_BADFORMAT;
    plat_wave_out* dev = &wave_device;
    if (!dev->lock_made) {
        InitializeCriticalSection(&dev->lock);
        dev->lock_made = true;
    }
    if (dev->open) return MMSYSERR_ALLOCATED;
    dev->notify = notify_thread;
    dev->slots = {};
    WAVEFORMATEX wfx{};
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = 1;
    wfx.nSamplesPerSec = static_cast<DWORD>(format.samples_per_second);
    wfx.nAvgBytesPerSec = static_cast<DWORD>(format.bytes_per_second);
    wfx.nBlockAlign = 1;
    wfx.wBitsPerSample = 8;
    UINT id = device_id == static_cast<int>(WAVE_MAPPER) ? WAVE_MAPPER : 0;
    MMRESULT r = waveOutOpen(&dev->handle, id, &wfx, reinterpret_cast<DWORD_PTR>(wave_callback),
                             reinterpret_cast<DWORD_PTR>(dev), CALLBACK_FUNCTION);
    if (r != MMSYSERR_NOERROR) {
        dev->handle = nullptr;
        return static_cast<int>(r);
    }
    dev->open = true;
    *out = dev;
    return MMSYSERR_NOERROR;
}

int plat_wave_prepare(plat_wave_out* dev, plat_wave_header* h) {
    if (!valid(dev)) return MMSYSERR_INVALHANDLE;
    if (h == nullptr || h->data == nullptr) return MMSYSERR_INVALPARAM;
    hold held(dev);
    slot* s = slot_of(dev, h);
    if (s != nullptr && (s->native.dwFlags & WHDR_PREPARED)) {
        h->flags |= WHDR_PREPARED;   // preparing twice changes nothing
        return MMSYSERR_NOERROR;
    }
    if (s == nullptr) s = slot_of(dev, nullptr);
    if (s == nullptr) return MMSYSERR_ERROR;   // every native header in use
    s->header = h;
    s->native = WAVEHDR{};
    s->native.lpData = reinterpret_cast<LPSTR>(h->data);
    s->native.dwBufferLength = h->length;
    s->native.dwUser = reinterpret_cast<DWORD_PTR>(h);
    MMRESULT r = waveOutPrepareHeader(dev->handle, &s->native, sizeof s->native);
    if (r != MMSYSERR_NOERROR) {
        *s = slot{};
        return static_cast<int>(r);
    }
    h->flags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

int plat_wave_unprepare(plat_wave_out* dev, plat_wave_header* h) {
    if (!valid(dev)) return MMSYSERR_INVALHANDLE;
    if (h == nullptr) return MMSYSERR_INVALPARAM;
    hold held(dev);
    slot* s = slot_of(dev, h);
    if (s == nullptr) {
        h->flags &= ~WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }
    if (s->native.dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    MMRESULT r = waveOutUnprepareHeader(dev->handle, &s->native, sizeof s->native);
    if (r != MMSYSERR_NOERROR) return static_cast<int>(r);
    *s = slot{};
    h->flags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

int plat_wave_write(plat_wave_out* dev, plat_wave_header* h) {
    if (!valid(dev)) return MMSYSERR_INVALHANDLE;
    if (h == nullptr || h->data == nullptr || h->length == 0) return MMSYSERR_INVALPARAM;
    WAVEHDR* native;
    {
        hold held(dev);
        slot* s = slot_of(dev, h);
        if (s == nullptr || !(h->flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
        if (s->native.dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
        // The caller may have pointed the header elsewhere since preparing it.
        s->native.lpData = reinterpret_cast<LPSTR>(h->data);
        s->native.dwBufferLength = h->length;
        h->flags = (h->flags & ~WHDR_DONE) | WHDR_INQUEUE;
        h->played = 0;
        native = &s->native;
    }
    MMRESULT r = waveOutWrite(dev->handle, native, sizeof *native);
    if (r != MMSYSERR_NOERROR) {
        hold held(dev);
        h->flags &= ~WHDR_INQUEUE;
        return static_cast<int>(r);
    }
    return MMSYSERR_NOERROR;
}

int plat_wave_reset(plat_wave_out* dev) {
    if (!valid(dev)) return MMSYSERR_INVALHANDLE;
    // Not under the lock: the device returns the headers through the callback.
    return static_cast<int>(waveOutReset(dev->handle));
}

int plat_wave_close(plat_wave_out* dev) {
    if (!valid(dev)) return MMSYSERR_INVALHANDLE;
    {
        hold held(dev);
        for (const slot& s : dev->slots)
            if (s.header != nullptr && (s.native.dwFlags & WHDR_INQUEUE)) return WAVERR_STILLPLAYING;
    }
    unprepare_all(dev);
    MMRESULT r = waveOutClose(dev->handle);
    if (r != MMSYSERR_NOERROR) return static_cast<int>(r);
    dev->open = false;
    dev->handle = nullptr;
    return MMSYSERR_NOERROR;
}

void plat_wave_frame(plat_wave_out*) {}   // the device plays on its own

int plat_midi_open(plat_midi_out** out, int device_id) {
    if (out == nullptr) return MMSYSERR_INVALPARAM;
    *out = nullptr;
    if (device_id != static_cast<int>(MIDI_MAPPER) && device_id != 0) return MMSYSERR_BADDEVICEID;
    if (midi_device.open) return MMSYSERR_ALLOCATED;
    UINT id = device_id == static_cast<int>(MIDI_MAPPER) ? MIDI_MAPPER : 0;
    MMRESULT r = midiOutOpen(&midi_device.handle, id, 0, 0, CALLBACK_NULL);
    if (r != MMSYSERR_NOERROR) {
        midi_device.handle = nullptr;
        return static_cast<int>(r);
    }
    midi_device.open = true;
    *out = &midi_device;
    return MMSYSERR_NOERROR;
}

int plat_midi_short_message(plat_midi_out* dev, uint32_t message) {
    if (dev != &midi_device || !dev->open) return MMSYSERR_INVALHANDLE;
    return static_cast<int>(midiOutShortMsg(dev->handle, message));
}

int plat_midi_reset(plat_midi_out* dev) {
    if (dev != &midi_device || !dev->open) return MMSYSERR_INVALHANDLE;
    return static_cast<int>(midiOutReset(dev->handle));
}

int plat_midi_close(plat_midi_out* dev) {
    if (dev != &midi_device || !dev->open) return MMSYSERR_INVALHANDLE;
    MMRESULT r = midiOutClose(dev->handle);
    if (r != MMSYSERR_NOERROR) return static_cast<int>(r);
    dev->open = false;
    dev->handle = nullptr;
    return MMSYSERR_NOERROR;
}

// The system's MIDI mapper makes the choice here; the rule is kept for
// callers that list ports themselves.
int plat_midi_pick_port(const plat_midi_port_info* ports, int count) {
    for (int i = 0; i < count; ++i)
        if (ports[i].writable && ports[i].synthesizer && !ports[i].ours) return i;
    return -1;
}

void plat_headless_tone_devices(bool, bool) {}
void plat_headless_wave_capture(const char*) {}
std::vector<uint8_t> plat_headless_wave_recorded() { return {}; }
std::vector<uint32_t> plat_headless_midi_log() { return {}; }
void plat_headless_midi_log_clear() {}
