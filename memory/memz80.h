// The Z80's 64 KB address space as a mechanism: two tables of 256 routines
// (one per 256-byte page) and the handlers through which the Z80 core's
// range lists reach them. Byte accesses only. Which device answers where is
// the machine's wiring (machine/map.h: memz80_regions, memz80_init).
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

// Stores a region's routines into its pages.
void memz80_install(const memz80_region& region);

// The handlers of the Z80 core's read and write ranges: one table load and
// one call per access.
uint32_t memz80_read(uint32_t address, const z80_range* range = nullptr);
void memz80_write(uint32_t address, uint32_t value, const z80_range* range = nullptr);
