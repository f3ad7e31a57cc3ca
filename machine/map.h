// The machine's wiring of both address spaces: which device answers where
// for the 68000 (mem68k_regions) and for the Z80 (memz80_regions), the
// bridges between the two (the Z80's side seen from the 68000: its RAM, the
// FM chip's ports, the bank register and the Z80's bus and reset lines; the
// 68000's side seen from the Z80: the bank window and the PSG port), and
// the start-up calls that fill the page tables from them.
#pragma once
#include <cstdint>
#include "memory/mem68k.h"
#include "memory/memz80.h"

// The fixed region tables, applied in order (later rows over earlier ones);
// a row whose first and end page are both 0 ends each.
extern const mem68k_region mem68k_regions[];
extern const memz80_region memz80_regions[];

// Fill the page tables from the region tables; return 0.
int mem68k_init();
int memz80_init();

// The 68000 side's Z80 bank register port (page 0xA06) and Z80 bus request
// and reset ports (page 0xA11).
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
