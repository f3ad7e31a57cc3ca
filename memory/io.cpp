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

uint32_t io_pad_read(int n) {
    const pad_record& p = pad_state[n];
    if (p.data_latch & 0x40)
        return 0x40 | released(p.c) << 5 | released(p.b) << 4 | released(p.right) << 3 |
               released(p.left) << 2 | released(p.down) << 1 | released(p.up);
    return released(p.start) << 5 | released(p.a) << 4 | released(p.down) << 1 | released(p.up);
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
    case 0x03: pad_state[0].data_latch = static_cast<int32_t>(v); return;
    case 0x05: pad_state[1].data_latch = static_cast<int32_t>(v); return;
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
