// The Z80 map's page tables, their installation and the dispatch the Z80
// core's range handlers go through.
#include "memory/memz80.h"

memz80_tables memz80_map;

void memz80_install(const memz80_region& r) {
    for (uint32_t page = r.first_page; page < r.end_page && page < 256; ++page) {
        memz80_map.fetch[page] = r.fetch;
        memz80_map.store[page] = r.store;
    }
}

uint32_t memz80_read(uint32_t address, const z80_range*) {
    uint16_t a = static_cast<uint16_t>(address);
    return memz80_map.fetch[a >> 8](a);
}

void memz80_write(uint32_t address, uint32_t value, const z80_range*) {
    uint16_t a = static_cast<uint16_t>(address);
    memz80_map.store[a >> 8](a, static_cast<uint8_t>(value));
}
