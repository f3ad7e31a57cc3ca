// The parts of the tone devices that do not depend on the backend: the
// wave-out header queue and its notifications, and the choice of MIDI port.
#include "platform/wave_core.h"
#include "platform/thread_queue.h"

namespace {
// One wave device at a time; its record outlives every handle so that a late
// call on a closed handle is refused rather than touching freed memory.
plat_wave_out wave_device;

// The handle counts only when it is the address of the single static record, so null or any other
// pointer is refused before the lock is taken; a closed handle still passes here and is refused
// later by the open check under the lock.
bool valid(plat_wave_out* dev) { return dev == &wave_device; }

// Callers hold dev->lock and have already unlinked the header. If the post fails (null thread,
// full queue or ended thread), no MM_WOM_DONE is sent, but the flags still show the header as
// done.
void finish_header(plat_wave_out* dev, plat_wave_header* h) {
    h->flags = (h->flags & ~WHDR_INQUEUE) | WHDR_DONE;
    h->next = nullptr;
    plat_thread_post(dev->notify, MM_WOM_DONE, reinterpret_cast<uintptr_t>(dev),
                     reinterpret_cast<intptr_t>(h));
}
}  // namespace

// Runs on SDL's audio thread, hence the lock. Example: count 512 and a first header of length 300
// with played 100 gives n = 200; that header finishes, and the next one fills the rest.
// played_samples grows by count even when the output is silence.
void wave_core_play(plat_wave_out* dev, uint8_t* out, uint32_t count) {
    std::lock_guard<std::mutex> hold(dev->lock);
    uint32_t i = 0;
    // The open test means a device marked closed outputs only silence, even while headers remain
    // linked.
    while (i < count && dev->open && dev->first != nullptr) {
        plat_wave_header* h = dev->first;
        uint32_t n = h->length - h->played;
        if (n > count - i) n = count - i;
        for (uint32_t k = 0; k < n; ++k) out[i + k] = h->data[h->played + k];
        h->played += n;
        i += n;
        if (h->played >= h->length) {
            dev->first = h->next;
            if (dev->first == nullptr) dev->last = nullptr;
            finish_header(dev, h);
        }
    }
    // 128 is the midpoint of unsigned 8-bit samples.
    for (; i < count; ++i) out[i] = 128;
    dev->played_samples += count;
}

// open becomes true only after the backend starts, so until then wave_core_play outputs silence. A
// failed start leaves the device closed and *out null.
int plat_wave_open(plat_wave_out** out, int device_id, const plat_wave_format& format,
                   plat_thread* notify_thread) {
    if (out == nullptr) return MMSYSERR_INVALPARAM;
    *out = nullptr;
    if (device_id != WAVE_MAPPER && device_id != 0) return MMSYSERR_BADDEVICEID;
    // At 22050 Hz, for example, bytes_per_second must also be 22050.
    if (format.channels != 1 || format.bits_per_sample != 8 || format.block_align != 1 ||
        format.samples_per_second <= 0 || format.bytes_per_second != format.samples_per_second)
        return WAVERR_BADFORMAT;
    plat_wave_out* dev = &wave_device;
    {
        std::lock_guard<std::mutex> hold(dev->lock);
        // A second open is refused without disturbing the open device's queue or notify thread.
        if (dev->open) return MMSYSERR_ALLOCATED;
        dev->notify = notify_thread;
        dev->first = dev->last = nullptr;
        dev->clock_half_samples = 0;
        dev->played_samples = 0;
    }
    int r = wave_backend_start(dev, format);
    if (r != MMSYSERR_NOERROR) return r;
    {
        std::lock_guard<std::mutex> hold(dev->lock);
        dev->open = true;
    }
    plat_thread_post(notify_thread, MM_WOM_OPEN, reinterpret_cast<uintptr_t>(dev), 0);
    *out = dev;
    return MMSYSERR_NOERROR;
}

int plat_wave_prepare(plat_wave_out* dev, plat_wave_header* h) {
    if (!valid(dev)) return MMSYSERR_INVALHANDLE;
    if (h == nullptr || h->data == nullptr) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> hold(dev->lock);
    if (!dev->open) return MMSYSERR_INVALHANDLE;
    // Preparing only sets the flag and leaves the data alone, so preparing twice is harmless.
    h->flags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

int plat_wave_unprepare(plat_wave_out* dev, plat_wave_header* h) {
    if (!valid(dev)) return MMSYSERR_INVALHANDLE;
    if (h == nullptr) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> hold(dev->lock);
    if (!dev->open) return MMSYSERR_INVALHANDLE;
    // While it is queued the header is linked into the device's list.
    if (h->flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    h->flags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

int plat_wave_write(plat_wave_out* dev, plat_wave_header* h) {
    if (!valid(dev)) return MMSYSERR_INVALHANDLE;
    if (h == nullptr || h->data == nullptr || h->length == 0) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> hold(dev->lock);
    if (!dev->open) return MMSYSERR_INVALHANDLE;
    if (!(h->flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    // Refusing a header that is already queued keeps it from being linked twice, which would loop
    // the list.
    if (h->flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    h->flags = (h->flags & ~WHDR_DONE) | WHDR_INQUEUE;
    h->next = nullptr;
    // played restarts at 0, so a header written again plays from its start.
    h->played = 0;
    if (dev->last) dev->last->next = h;
    else dev->first = h;
    dev->last = h;
    return MMSYSERR_NOERROR;
}

// The whole queue is detached first, then each header is finished in order, partly played ones
// included.
int plat_wave_reset(plat_wave_out* dev) {
    if (!valid(dev)) return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> hold(dev->lock);
    if (!dev->open) return MMSYSERR_INVALHANDLE;
    plat_wave_header* h = dev->first;
    dev->first = dev->last = nullptr;
    while (h != nullptr) {
        // next is saved first because finish_header clears h->next.
        plat_wave_header* next = h->next;
        finish_header(dev, h);
        h = next;
    }
    return MMSYSERR_NOERROR;
}

// After the flag is cleared, later calls get MMSYSERR_INVALHANDLE. The notify thread is read under
// the lock, and MM_WOM_CLOSE is posted only after the backend has stopped.
int plat_wave_close(plat_wave_out* dev) {
    if (!valid(dev)) return MMSYSERR_INVALHANDLE;
    plat_thread* notify;
    {
        std::lock_guard<std::mutex> hold(dev->lock);
        if (!dev->open) return MMSYSERR_INVALHANDLE;
        if (dev->first != nullptr) return WAVERR_STILLPLAYING;
        dev->open = false;
        notify = dev->notify;
    }
    // Outside the lock: a real backend waits here for its audio callback.
    wave_backend_stop(dev);
    plat_thread_post(notify, MM_WOM_CLOSE, reinterpret_cast<uintptr_t>(dev), 0);
    return MMSYSERR_NOERROR;
}

// No open check is made here; the backend hook decides what to do.
void plat_wave_frame(plat_wave_out* dev) {
    if (valid(dev)) wave_backend_frame(dev);
}

// Ports belonging to this program's own client are skipped. A count of zero or less gives -1.
int plat_midi_pick_port(const plat_midi_port_info* ports, int count) {
    for (int i = 0; i < count; ++i)
        if (ports[i].writable && ports[i].synthesizer && !ports[i].ours) return i;
    return -1;
}
