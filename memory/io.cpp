// The I/O page: version register, pad data and control ports, pad_state.
#include "memory/io.h"
#include "memory/access.h"
#include "machine/machine.h"

namespace {
using namespace mem68k_access;

constexpr uint32_t kBase = 0xA10000;

constexpr invalid_texts kIo = MEM68K_INVALID_TEXTS("IO", "memory");

uint32_t released(int32_t held) { return held ? 0 : 1; }

// Control registers keep nothing: only the value that makes bit 6 an output
// (the three-button protocol's select line) is accepted.
void control_store(int pad, uint32_t v) {
    if (v == 0x40) return;
    if (pad == 0) log_message(1, "%08X [IO] Invalid controller 1 setting (0x%X)", cpu68k_regs_state.pc, v);
    else log_message(1, "%08X [IO] Invalid controller 2 setting (0x%X)", cpu68k_regs_state.pc, v);
}
}  // namespace

uint32_t io_version() {
    const console_model& m = machine.model;
    return (m.japan ? 0 : 0x80) | (m.pal ? 0x40 : 0) | 0x20;
}

namespace {
// The three-button reads, for TH high and TH low.
uint32_t three_button_read(const pad_record& p, bool th) {
    if (th)
        return 0x40 | released(p.c) << 5 | released(p.b) << 4 | released(p.right) << 3 |
               released(p.left) << 2 | released(p.down) << 1 | released(p.up);
    return released(p.start) << 5 | released(p.a) << 4 | released(p.down) << 1 | released(p.up);
}

// ---- The six-button pad ----

// Emulated time in 68000 cycles since the machine's reset.
uint64_t six_button_now() {
    const uint64_t per_frame = static_cast<uint64_t>(frame_timing.lines_per_frame) *
                               static_cast<uint64_t>(frame_timing.master_per_line) / kMasterPer68k;
    return frame_timing.frame * per_frame + cpu68k_clocks;
}

uint64_t six_button_time(uint32_t frame, uint32_t clock) {
    const uint64_t per_frame = static_cast<uint64_t>(frame_timing.lines_per_frame) *
                               static_cast<uint64_t>(frame_timing.master_per_line) / kMasterPer68k;
    return frame * per_frame + clock;
}

// The cycle's phase now: the counted TH changes, or the idle phase for the
// TH level when TH has been still for the timeout (or time went back, as
// after a reset). Phase 0 is TH idling high; phase 1 TH low after it.
int32_t six_button_phase(const pad_record& p) {
    const uint64_t now = six_button_now();
    const uint64_t then = six_button_time(p.th_frame, p.th_clock);
    if (now < then || now - then > io_six_button_timeout_cycles()) return (p.data_latch & 0x40) ? 0 : 1;
    return p.th_phase;
}

// A data write that changes TH advances the cycle.
void six_button_data_store(pad_record& p, uint32_t v) {
    const bool changed = ((static_cast<uint32_t>(p.data_latch) ^ v) & 0x40) != 0;
    if (!changed) return;
    p.th_phase = (six_button_phase(p) + 1) & 7;
    const uint64_t now = six_button_now();
    p.th_frame = frame_timing.frame;
    p.th_clock = static_cast<uint32_t>(now - six_button_time(p.th_frame, 0));
}

uint32_t six_button_read(const pad_record& p, bool th) {
    switch (six_button_phase(p)) {
    case 5:   // the third TH-low read: bits 0-3 clear mark a six-button pad
        return released(p.start) << 5 | released(p.a) << 4;
    case 6:   // the fourth TH-high read: the extra buttons
        return 0x40 | released(p.c) << 5 | released(p.b) << 4 | released(p.mode) << 3 |
               released(p.x) << 2 | released(p.y) << 1 | released(p.z);
    case 7:   // the fourth TH-low read: bits 0-3 set
        return released(p.start) << 5 | released(p.a) << 4 | 0x0F;
    default:
        return three_button_read(p, th);
    }
}
}  // namespace

uint32_t io_six_button_timeout_cycles() { return static_cast<uint32_t>(frame_timing.cpu_clock) * 3u / 2000u; }

uint32_t io_pad_read(int n) {
    const pad_record& p = pad_state[n];
    const bool th = (p.data_latch & 0x40) != 0;
    switch (p.kind) {
    case PAD_KIND_6: return six_button_read(p, th);
    case PAD_KIND_NONE: return 0x3F | (p.data_latch & 0x40);   // inputs pulled up; TH as written
    default: return three_button_read(p, th);
    }
}

uint32_t io_fetch_byte(uint32_t address) {
    uint32_t o = address - kBase;
    switch (o) {
    case 0x01: return io_version();
    case 0x03: return io_pad_read(0);
    case 0x05: return io_pad_read(1);
    case 0x09:
    case 0x0B: return 0;
    default: return invalid_fetch<kIo, 1>(o);
    }
}

uint32_t io_fetch_word(uint32_t address) {
    uint32_t o = address - kBase;
    if (o <= 0x01) return io_version();
    if (o <= 0x07) return 0;   // the pads are read by byte accesses only
    return invalid_fetch<kIo, 2>(o);
}

uint32_t io_fetch_long(uint32_t address) {
    if (address < kBase + 0x1E) return io_fetch_word(address) << 16 | io_fetch_word(address + 2);
    return invalid_fetch<kIo, 4>(address);
}

void io_store_byte(uint32_t address, uint32_t value) {
    uint32_t o = address - kBase;
    uint32_t v = value & 0xFF;
    switch (o) {
    case 0x03:
    case 0x05: {
        pad_record& p = pad_state[o == 0x03 ? 0 : 1];
        if (p.kind == PAD_KIND_6) six_button_data_store(p, v);
        p.data_latch = static_cast<int32_t>(v);
        return;
    }
    case 0x09: control_store(0, v); return;
    case 0x0B: control_store(1, v); return;
    case 0x0D: case 0x0F: case 0x11: case 0x13: case 0x15:
    case 0x17: case 0x19: case 0x1B: case 0x1D: case 0x1F:
        return;   // serial registers
    default: invalid_store<kIo, 1>(o);
    }
}

void io_store_word(uint32_t address, uint32_t) {
    uint32_t o = address - kBase;
    if (o >= 0x02 && o <= 0x07) log_message(1, "%08X [IO] Word store to DATA 0x%X", cpu68k_regs_state.pc, o);
    else if (o >= 0x08 && o <= 0x0D) log_message(1, "%08X [IO] Word store to CTRL 0x%X", cpu68k_regs_state.pc, o);
    else invalid_store<kIo, 2>(o);
}

void io_store_long(uint32_t address, uint32_t value) {
    uint32_t o = address - kBase;
    if (o < 0x1E) {
        io_store_word(address, value >> 16);
        io_store_word(address + 2, value & 0xFFFF);
        return;
    }
    invalid_store<kIo, 4>(o);
}
