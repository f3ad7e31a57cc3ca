// The I/O page: version register, the three ports' data and control
// registers, pad_state.
#include "io/io.h"
#include "memory/access.h"
#include "base/machine_state.h"

namespace {
using namespace mem68k_access;

constexpr uint32_t kBase = 0xA10000;

constexpr invalid_texts kIo = MEM68K_INVALID_TEXTS("IO", "memory");

uint32_t released(int32_t held) { return held ? 0 : 1; }

// The register a byte offset names (odd addresses; even ones mirror them):
// 0 version, 1-3 data, 4-6 control, 7-15 serial; -1 past the registers.
int register_at(uint32_t offset) { return offset < 0x20 ? static_cast<int>(offset >> 1) : -1; }

// TH as the pad sees it: driven when it is an output, else pulled high.
bool th_line(const pad_record& p) { return (p.control & 0x40) == 0 || (p.data_latch & 0x40) != 0; }

// The three-button pins, for TH high and TH low.
uint32_t three_button_pins(const pad_record& p, bool th) {
    if (th)
        return 0x40 | released(p.c) << 5 | released(p.b) << 4 | released(p.right) << 3 |
               released(p.left) << 2 | released(p.down) << 1 | released(p.up);
    return released(p.start) << 5 | released(p.a) << 4 | released(p.down) << 1 | released(p.up);
}

// ---- The six-button pad ----

constexpr int32_t kSixButtonDone = 8;   // the cycle's phases are 0-7; 8 and on read as three buttons

// Emulated time in 68000 cycles since the machine's reset.
uint64_t six_button_time(uint32_t frame, uint32_t clock) {
    const uint64_t per_frame = static_cast<uint64_t>(frame_timing.lines_per_frame) *
                               static_cast<uint64_t>(frame_timing.master_per_line) / kMasterPer68k;
    return frame * per_frame + clock;
}

uint64_t six_button_now() { return six_button_time(frame_timing.frame, cpu68k_clocks); }

// The cycle's phase now: the counted TH changes, or the idle phase for the
// TH level when TH has been still for the timeout (or time went back, as
// after a reset). Phase 0 is TH idling high; phase 1 TH low after it.
int32_t six_button_phase(const pad_record& p) {
    const uint64_t now = six_button_now();
    const uint64_t then = six_button_time(p.th_frame, p.th_clock);
    if (now < then || now - then > io_six_button_timeout_cycles()) return th_line(p) ? 0 : 1;
    return p.th_phase;
}

// A register write that changed TH advances the cycle.
void six_button_th_moved(pad_record& p, bool th_before) {
    if (th_line(p) == th_before) return;
    // The phase is counted from the TH level before the change.
    const uint64_t now = six_button_now();
    const uint64_t then = six_button_time(p.th_frame, p.th_clock);
    const int32_t phase = (now < then || now - then > io_six_button_timeout_cycles()) ? (th_before ? 0 : 1)
                                                                                      : p.th_phase;
    // Past the fourth TH-low read the count goes on to the end of the
    // timeout: a second pass inside it reads three-button values.
    p.th_phase = phase < kSixButtonDone ? phase + 1 : kSixButtonDone;
    p.th_frame = frame_timing.frame;
    p.th_clock = cpu68k_clocks;
}

uint32_t six_button_pins(const pad_record& p, bool th) {
    switch (six_button_phase(p)) {
    case 5:   // the third TH-low read: bits 0-3 clear mark a six-button pad
        return released(p.start) << 5 | released(p.a) << 4;
    case 6:   // the fourth TH-high read: the extra buttons
        return 0x40 | released(p.c) << 5 | released(p.b) << 4 | released(p.mode) << 3 |
               released(p.x) << 2 | released(p.y) << 1 | released(p.z);
    case 7:   // the fourth TH-low read: bits 0-3 set
        return released(p.start) << 5 | released(p.a) << 4 | 0x0F;
    default:
        return three_button_pins(p, th);
    }
}

uint32_t read_register(int r) {
    if (r == 0) return io_version();
    if (r <= 3) return io_pad_read(r - 1);
    if (r <= 6) return static_cast<uint32_t>(pad_state[r - 4].control) & 0xFF;
    return 0;   // serial registers: nothing sent, nothing received
}

void write_register(int r, uint32_t v) {
    v &= 0xFF;
    if (r < 1 || r > 6) return;   // the version register is read-only; the serial ones are not used
    pad_record& p = pad_state[r <= 3 ? r - 1 : r - 4];
    const bool th_before = th_line(p);
    if (r <= 3) p.data_latch = static_cast<int32_t>(v);
    else p.control = static_cast<int32_t>(v);
    if (p.kind == PAD_KIND_6) six_button_th_moved(p, th_before);
}
}  // namespace

void io_reset() {
    for (pad_record& p : pad_state) {
        p.data_latch = 0;
        p.control = 0;
        p.th_phase = 0;
        p.th_frame = 0;
        p.th_clock = 0;
    }
}

uint32_t io_version() {
    const console_model& m = machine.model;
    return (m.japan ? 0 : 0x80) | (m.pal ? 0x40 : 0) | 0x20;
}

uint32_t io_six_button_timeout_cycles() { return static_cast<uint32_t>(frame_timing.cpu_clock) * 3u / 2000u; }

uint32_t io_pad_read(int n) {
    const pad_record& p = pad_state[n];
    const uint32_t latch = static_cast<uint32_t>(p.data_latch), control = static_cast<uint32_t>(p.control);
    uint32_t pins = 0x7F;   // nothing plugged in: inputs pulled up
    if (n < 2) {
        const bool th = th_line(p);
        if (p.kind == PAD_KIND_6) pins = six_button_pins(p, th);
        else if (p.kind != PAD_KIND_NONE) pins = three_button_pins(p, th);
    }
    return (latch & 0x80) | (latch & control & 0x7F) | (pins & ~control & 0x7F);
}

uint32_t io_fetch_byte(uint32_t address) {
    const int r = register_at(address - kBase);
    if (r < 0) return invalid_fetch<kIo, 1>(address - kBase);
    return read_register(r);
}

uint32_t io_fetch_word(uint32_t address) {
    const int r = register_at(address - kBase);
    if (r < 0) return invalid_fetch<kIo, 2>(address - kBase);
    const uint32_t v = read_register(r);
    return v << 8 | v;
}

uint32_t io_fetch_long(uint32_t address) {
    if (address - kBase < 0x1F) return io_fetch_word(address) << 16 | io_fetch_word(address + 2);
    return invalid_fetch<kIo, 4>(address);
}

void io_store_byte(uint32_t address, uint32_t value) {
    const int r = register_at(address - kBase);
    if (r < 0) return invalid_store<kIo, 1>(address - kBase);
    write_register(r, value);
}

// The chip sits on the low byte lane: a word store writes its low byte.
void io_store_word(uint32_t address, uint32_t value) {
    const int r = register_at(address - kBase);
    if (r < 0) return invalid_store<kIo, 2>(address - kBase);
    write_register(r, value);
}

void io_store_long(uint32_t address, uint32_t value) {
    if (address - kBase < 0x1F) {
        io_store_word(address, value >> 16);
        io_store_word(address + 2, value & 0xFFFF);
        return;
    }
    invalid_store<kIo, 4>(address - kBase);
}
