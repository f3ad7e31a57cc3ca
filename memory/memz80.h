// The Z80's 64 KB address space: two tables of 256 routines (one per
// 256-byte page) filled once by memz80_init from memz80_regions: 8 KB of
// RAM, the FM chip's ports, the bank register, the PSG port and the 32 KB
// window into 68000 space. Byte accesses only.
#pragma once
#include <cstdint>

struct z80_range;

using memz80_fetch_fn = uint8_t (*)(uint16_t address);
using memz80_store_fn = void (*)(uint16_t address, uint8_t value);

struct memz80_tables {
    memz80_fetch_fn fetch[256];
    memz80_store_fn store[256];
};
extern memz80_tables memz80_map;

struct memz80_region {
    uint16_t first_page;
    uint16_t end_page;          // the page after the region's last
    memz80_fetch_fn fetch;
    memz80_store_fn store;
};
extern const memz80_region memz80_regions[];   // ended by a row of first and end page 0

int memz80_init();

// The handlers of the Z80 core's read and write ranges: one table load and
// one call per access.
uint32_t memz80_read(uint32_t address, const z80_range* range = nullptr);
void memz80_write(uint32_t address, uint32_t value, const z80_range* range = nullptr);

// The 68000 side's Z80 bank register port (page 0xA06) and Z80 bus request
// and reset ports (page 0xA11), for those rows of mem68k_regions.
uint32_t mem68k_bank_fetch_byte(uint32_t address);
uint32_t mem68k_bank_fetch_word(uint32_t address);
uint32_t mem68k_bank_fetch_long(uint32_t address);
void mem68k_bank_store_byte(uint32_t address, uint32_t value);
void mem68k_bank_store_word(uint32_t address, uint32_t value);
void mem68k_bank_store_long(uint32_t address, uint32_t value);
uint32_t mem68k_ctrl_fetch_byte(uint32_t address);
uint32_t mem68k_ctrl_fetch_word(uint32_t address);
uint32_t mem68k_ctrl_fetch_long(uint32_t address);
void mem68k_ctrl_store_byte(uint32_t address, uint32_t value);
void mem68k_ctrl_store_word(uint32_t address, uint32_t value);
void mem68k_ctrl_store_long(uint32_t address, uint32_t value);
