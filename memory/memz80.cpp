// The Z80 memory map: memz80_regions, the page tables filled from it, and
// the handlers of each region. The window at 0x8000-0xFFFF goes through the
// 68000 map at z80_bank, with all that map's effects and messages. Also the
// 68000 side's handlers of the Z80 bank port and the Z80 control ports.
#include "memory/memz80.h"
#include "machine/machine.h"
#include "machine/report.h"
#include "memory/access.h"
#include "memory/mem68k.h"
#include "sound/psg.h"
#include "sound/ym2612.h"
#include "z80/cpuz80.h"

memz80_tables memz80_map;

namespace {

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

// The PSG's port is 0x7F11 alone; the VDP's other ports are out of reach.
uint8_t psg_fetch(uint16_t a) {
    log_message(1, "[Z80] Invalid memory read (byte) 0x%X", a);
    return 0;
}
void psg_store(uint16_t a, uint8_t v) {
    if (a == 0x7F11) {
        psg_write(v);
        return;
    }
    log_message(1, "[Z80] Invalid memory store (byte) 0x%X", a);
}

// The 32 KB window: z80_bank has only bits 15-23, so it is aligned.
uint32_t window_address(uint16_t a) { return (z80_bank | (a - 0x8000u)) & 0xFFFFFF; }
uint8_t window_fetch(uint16_t a) { return static_cast<uint8_t>(mem68k_fetch_byte(window_address(a))); }
void window_store(uint16_t a, uint8_t v) { mem68k_store_byte(window_address(a), v); }

}  // namespace

const memz80_region memz80_regions[] = {
    {0x00, 0x20, ram_fetch, ram_store},
    {0x20, 0x40, unmapped_fetch, unmapped_store},
    {0x40, 0x41, fm_fetch, fm_store},
    {0x41, 0x60, unmapped_fetch, unmapped_store},
    {0x60, 0x61, bank_fetch, bank_store},
    {0x61, 0x7F, unmapped_fetch, unmapped_store},
    {0x7F, 0x80, psg_fetch, psg_store},
    {0x80, 0x100, window_fetch, window_store},
    {0, 0, nullptr, nullptr},
};

int memz80_init() {
    for (const memz80_region* r = memz80_regions; r->first_page != 0 || r->end_page != 0; ++r) {
        for (uint32_t page = r->first_page; page < r->end_page && page < 256; ++page) {
            memz80_map.fetch[page] = r->fetch;
            memz80_map.store[page] = r->store;
        }
    }
    return 0;
}

uint32_t memz80_read(uint32_t address, const z80_range*) {
    uint16_t a = static_cast<uint16_t>(address);
    return memz80_map.fetch[a >> 8](a);
}

void memz80_write(uint32_t address, uint32_t value, const z80_range*) {
    uint16_t a = static_cast<uint16_t>(address);
    memz80_map.store[a >> 8](a, static_cast<uint8_t>(value));
}

// ---- The 68000 side: bank port (0xA06000) and control ports (0xA11000) ----

namespace {
using namespace mem68k_access;

constexpr uint32_t kBankBase = 0xA06000;
constexpr uint32_t kCtrlBase = 0xA11000;

constexpr invalid_texts kBankTexts = MEM68K_INVALID_TEXTS("BANK", "memory");
constexpr invalid_texts kCtrlTexts = MEM68K_INVALID_TEXTS("CTRL", "memory");

void bus_line(bool request) {
    if (request) {
        cpuz80_bus_request();
        log_message(5, "%08X Z80 stopped", cpu68k_regs_state.pc);
    } else {
        cpuz80_bus_release();
        log_message(5, "%08X Z80 started", cpu68k_regs_state.pc);
    }
}

// Asserting reset also resets FM chip 0.
void reset_line(bool release) {
    if (release) {
        cpuz80_reset_release();
        log_message(5, "%08X Z80 un-reset", cpu68k_regs_state.pc);
    } else {
        cpuz80_reset_assert();
        ym2612_reset(0);
        log_message(5, "%08X Z80 reset", cpu68k_regs_state.pc);
    }
}
}  // namespace

// Fetch messages give the full address; store messages the offset.
uint32_t mem68k_bank_fetch_byte(uint32_t a) { return invalid_fetch<kBankTexts, 1>(a); }
uint32_t mem68k_bank_fetch_word(uint32_t a) { return invalid_fetch<kBankTexts, 2>(a); }
uint32_t mem68k_bank_fetch_long(uint32_t a) { return invalid_fetch<kBankTexts, 4>(a); }
void mem68k_bank_store_byte(uint32_t a, uint32_t v) {
    if (a == kBankBase) cpuz80_bank_write(static_cast<uint8_t>(v));
    else invalid_store<kBankTexts, 1>(a - kBankBase);
}
// A word lands its high byte on the even address: bit 8 is the bit shifted in.
void mem68k_bank_store_word(uint32_t a, uint32_t v) {
    if (a == kBankBase) cpuz80_bank_write(static_cast<uint8_t>(v >> 8));
    else invalid_store<kBankTexts, 2>(a - kBankBase);
}
void mem68k_bank_store_long(uint32_t a, uint32_t) { invalid_store<kBankTexts, 4>(a - kBankBase); }

// Bus request status, bit 8 of the word (bit 0 of the even byte): 0 only
// while the 68000 holds the Z80's bus, which it cannot while the Z80 is held
// in reset; 1 at power-on.
uint32_t mem68k_ctrl_fetch_byte(uint32_t a) {
    if (a == kCtrlBase + 0x100) return cpuz80_bus_held() ? 0 : 1;
    return invalid_fetch<kCtrlTexts, 1>(a - kCtrlBase);
}
uint32_t mem68k_ctrl_fetch_word(uint32_t a) {
    if (a == kCtrlBase + 0x100) return cpuz80_bus_held() ? 0 : 0x0100;
    return invalid_fetch<kCtrlTexts, 2>(a - kCtrlBase);
}
uint32_t mem68k_ctrl_fetch_long(uint32_t a) { return invalid_fetch<kCtrlTexts, 4>(a - kCtrlBase); }

void mem68k_ctrl_store_byte(uint32_t a, uint32_t v) {
    switch (a - kCtrlBase) {
    case 0x000: case 0x001: case 0x101: case 0x201: return;   // ignored silently
    case 0x100: bus_line((v & 1) != 0); return;
    case 0x200: reset_line((v & 1) != 0); return;
    default: invalid_store<kCtrlTexts, 1>(a - kCtrlBase); return;
    }
}
void mem68k_ctrl_store_word(uint32_t a, uint32_t v) {
    switch (a - kCtrlBase) {
    case 0x000: return;
    case 0x100: bus_line((v & 0x100) != 0); return;
    case 0x200: reset_line((v & 0x100) != 0); return;
    default: invalid_store<kCtrlTexts, 2>(a - kCtrlBase); return;
    }
}
void mem68k_ctrl_store_long(uint32_t a, uint32_t) { invalid_store<kCtrlTexts, 4>(a - kCtrlBase); }
