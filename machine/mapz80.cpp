// The Z80's map as the console wires it: memz80_regions (8 KB of RAM, the
// FM chip's ports, the bank register, the VDP's ports and the 32 KB window into
// 68000 space), filled into the page tables by memz80_init, and the routines
// of each region. The window goes through the 68000 map at z80_bank, with
// all that map's effects and messages.
#include "machine/map.h"
#include "base/machine_state.h"
#include "base/report.h"
#include "video/vdp.h"
#include "sound/ym2612.h"
#include "z80/cpuz80.h"
#include "z80/z80.h"

namespace {

// Every access to the 68000's side (the window, the VDP's ports) waits for
// the 68000's bus, and the 68000 is off its bus while the access runs there.
// The Z80's wait is an average in master clocks, the fractions carried: about
// 3.2 cycles through the window to the cartridge, 2.5 at the VDP's ports
// (measured on consoles: a loop of 1536 reads ends 21-22 lines later than
// from Z80 RAM through the window, 17 lines at the HV counter).
constexpr uint32_t kWindowWaitMaster = 48;
constexpr uint32_t kVdpWaitMaster = 37;
constexpr uint32_t kWindowHolds68k = 11;
void window_wait(uint32_t master) {
    uint32_t& owed = machine.z80.window_wait;
    owed += master;
    z80_wait(static_cast<int32_t>(owed / kMasterPerZ80));
    owed %= kMasterPerZ80;
    cpu68k_clocks += kWindowHolds68k;
}

uint8_t ram_fetch(uint16_t a) { return z80_ram[a]; }
void ram_store(uint16_t a, uint8_t v) { z80_ram[a] = v; }

uint8_t unmapped_fetch(uint16_t a) {
    log_message(1, "[Z80] Invalid memory fetch (byte) 0x%X", a);
    return 0;
}
void unmapped_store(uint16_t a, uint8_t) { log_message(1, "[Z80] Invalid memory store (byte) 0x%X", a); }

// The FM chip's four ports at 0x4000-0x4003; the messages give the offset.
uint8_t fm_fetch(uint16_t a) {
    uint32_t offset = a - 0x4000u;
    if (offset < 4) return static_cast<uint8_t>(ym2612_read(0, static_cast<int>(offset)));
    log_message(1, "[Z80] invalid YAM fetch (byte) 0x%X", offset);
    return 0;
}
void fm_store(uint16_t a, uint8_t v) {
    uint32_t offset = a - 0x4000u;
    if (offset < 4) {
        ym2612_write(0, static_cast<int>(offset), v);
        return;
    }
    log_message(1, "[Z80] invalid YAM store (byte) 0x%X", offset);
}

// Every address of the bank page shifts one bit into the bank register.
uint8_t bank_fetch(uint16_t a) {
    log_message(1, "[Z80] Bank fetch (Byte) 0x%X", a);
    return 0;
}
void bank_store(uint16_t, uint8_t v) { cpuz80_bank_write(v); }

// The VDP's port block at 0x7F00-0x7F1F (data, control/status, HV counter,
// the PSG at the odd bytes of 0x7F10-0x7F17), reached over the 68000's bus;
// above it nothing answers.
uint8_t vdp_port_fetch(uint16_t a) {
    window_wait(kVdpWaitMaster);
    if (a < 0x7F20) return static_cast<uint8_t>(vdp_fetch_byte(0xC00000u | (a & 0x1F)));
    log_message(1, "[Z80] Invalid memory read (byte) 0x%X", a);
    return 0;
}
void vdp_port_store(uint16_t a, uint8_t v) {
    window_wait(kVdpWaitMaster);
    if (a < 0x7F20) {
        vdp_store_byte(0xC00000u | (a & 0x1F), v);
        return;
    }
    log_message(1, "[Z80] Invalid memory store (byte) 0x%X", a);
}

// The 32 KB window: z80_bank has only bits 15-23, so it is aligned.
uint32_t window_address(uint16_t a) { return (z80_bank | (a - 0x8000u)) & 0xFFFFFF; }

uint8_t window_fetch(uint16_t a) {
    window_wait(kWindowWaitMaster);
    return static_cast<uint8_t>(mem68k_fetch_byte(window_address(a)));
}
void window_store(uint16_t a, uint8_t v) {
    window_wait(kWindowWaitMaster);
    mem68k_store_byte(window_address(a), v);
}

}  // namespace

const memz80_region memz80_regions[] = {
    {0x00, 0x20, ram_fetch, ram_store},
    {0x20, 0x40, unmapped_fetch, unmapped_store},
    {0x40, 0x41, fm_fetch, fm_store},
    {0x41, 0x60, unmapped_fetch, unmapped_store},
    {0x60, 0x61, bank_fetch, bank_store},
    {0x61, 0x7F, unmapped_fetch, unmapped_store},
    {0x7F, 0x80, vdp_port_fetch, vdp_port_store},
    {0x80, 0x100, window_fetch, window_store},
    {0, 0, nullptr, nullptr},
};

int memz80_init() {
    for (const memz80_region* r = memz80_regions; r->first_page != 0 || r->end_page != 0; ++r) memz80_install(*r);
    return 0;
}
