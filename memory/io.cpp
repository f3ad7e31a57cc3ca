// The I/O page: version register, the three ports' data and control
// registers, pad_state.
#include "memory/io.h"
#include "memory/access.h"
#include "machine/machine.h"

namespace {
using namespace mem68k_access;

constexpr uint32_t kBase = 0xA10000;

constexpr invalid_texts kIo = MEM68K_INVALID_TEXTS("IO", "memory");

uint32_t released(int32_t held) { return held ? 0 : 1; }

// The register a byte offset names (odd addresses; even ones mirror them):
// 0 version, 1-3 data, 4-6 control, 7-15 serial; -1 past the registers.
int register_at(uint32_t offset) { return offset < 0x20 ? static_cast<int>(offset >> 1) : -1; }

uint32_t read_register(int r) {
    if (r == 0) return io_version();
    if (r <= 3) return io_pad_read(r - 1);
    if (r <= 6) return static_cast<uint32_t>(pad_state[r - 4].control) & 0xFF;
    return 0;   // serial registers: nothing sent, nothing received
}

void write_register(int r, uint32_t v) {
    v &= 0xFF;
    if (r >= 1 && r <= 3) pad_state[r - 1].data_latch = static_cast<int32_t>(v);
    else if (r >= 4 && r <= 6) pad_state[r - 4].control = static_cast<int32_t>(v);
    // The version register is read-only; the serial registers are not used.
}
}  // namespace

void io_reset() {
    for (pad_record& p : pad_state) {
        p.data_latch = 0;
        p.control = 0;
    }
}

uint32_t io_version() {
    const console_model& m = machine.model;
    return (m.japan ? 0 : 0x80) | (m.pal ? 0x40 : 0) | 0x20;
}

uint32_t io_pad_read(int n) {
    const pad_record& p = pad_state[n];
    const uint32_t latch = static_cast<uint32_t>(p.data_latch), control = static_cast<uint32_t>(p.control);
    // TH as the pad sees it: driven when it is an output, else pulled high.
    const bool th = (control & 0x40) ? (latch & 0x40) != 0 : true;
    uint32_t pins = 0x7F;
    if (n < 2) {
        if (th)
            pins = 0x40 | released(p.c) << 5 | released(p.b) << 4 | released(p.right) << 3 | released(p.left) << 2 |
                   released(p.down) << 1 | released(p.up);
        else
            pins = released(p.start) << 5 | released(p.a) << 4 | released(p.down) << 1 | released(p.up);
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
